// The level's closing sound. It watches the flags under which a level starts
// to close (the ball lost or the level won, Restart or Menu chosen in the
// pause overlay) and plays once each time they go from all down to any up,
// however long they then stay up and however many of them rise together.
#pragma once

#include "engine/Behaviour.h"

class sound_level_close : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

private:
    bool sound_init = false; // played for the closing under way
};
