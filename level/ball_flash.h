// The flash of a bounce: a ring swells off the ball and fades, and a spark
// stays for a moment on the face of the block the ball turned at. It hangs
// under the ball and reads the ball's bounce pulse and heading only.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"

class ball_flash : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

    bool flashing() const { return seconds >= 0.0f; }

private:
    static constexpr float kSeconds = 0.18f; // the whole flash
    static constexpr float kSwell = 0.9f;    // the ring grows by this much of its size
    static constexpr float kSparkX = 0.2f;   // the block's face from the ball's centre
    static constexpr float kRingAlpha = 0.55f;
    static constexpr float kSparkAlpha = 0.8f;
    static constexpr float kAway = 40.0f; // idle parts stand this far aside, out of the draw list

    void show(float t);

    engine::Object* ring = nullptr;
    engine::Object* spark = nullptr;
    engine::Vec3 sparkAt; // where the spark stays, in the world
    float seconds = -1.0f;
};
