// The level select's cover: opaque on the screen's first frame, it clears
// over 1.5 seconds of game time. Like the main menu's fade panel it also
// answers a Play request of the main menu by darkening again over 1.5
// seconds and then loading the current level; that request is only ever
// raised while the main menu runs, so on the level select only the entry
// fade acts. A request waits until the entry fade has ended.
#pragma once

#include "engine/Behaviour.h"

class level_blackout : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

private:
    static constexpr float merg_const = 1.5f; // seconds, either way

    float merg_time = 0.0f;  // the alpha is merg_time / 1.5
    bool merg_start = false; // the entry fade runs
};
