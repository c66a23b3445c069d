// A star of the level. It spins slowly while it waits; when the ball or the
// star catcher touches it, it spins fast, grows and fades, and is removed a
// second later. Whoever touched it counts it; the star only plays its
// effect. Its per-frame step runs only while it is on screen.
#pragma once

#include <string>

#include "engine/Behaviour.h"

class star : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;
    void onContact(engine::Object& other, const std::string& tag) override;
    void onBecameVisible() override;
    void onBecameInvisible() override;

private:
    static constexpr float star_speed = 1.5f;    // rate of the collection effect
    static constexpr float kGrowShare = 0.8f;    // growth is this share of star_speed, per second
    static constexpr float kSpinWaiting = 75.0f; // degrees per second, anticlockwise
    static constexpr float kSpinCollected = 300.0f;
    static constexpr float kRemoveDelay = 1.0f;

    float star_merg = 1.0f;
    bool star_init = false;
};
