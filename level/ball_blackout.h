// A fade-in of a level object (the ball): from its first frame it raises the
// alpha of its material from clear to opaque over 1.5 seconds of game time,
// then stops writing. Colour is left alone; a pause holds the fade.
#pragma once

#include "engine/Behaviour.h"

class ball_blackout : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

private:
    static constexpr float merg_const = 1.5f; // seconds

    float merg_time = 0.0f;
    bool merg_start = false;
};
