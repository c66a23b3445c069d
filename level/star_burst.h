// The burst of a touched star: a ring and a few sparks fly out from where the
// ball touched it. It hangs under the ball and reads the ball's star pulse
// only.
#pragma once

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

class star_burst : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

    bool bursting() const { return seconds >= 0.0f; }

private:
    static constexpr float kSeconds = 0.35f;
    static constexpr float kReach = 0.55f; // how far the sparks fly
    static constexpr float kRingGrow = 1.6f;
    static constexpr float kAway = 40.0f; // idle, the burst stands this far aside, out of the draw list

    void show(float t);

    engine::Object* ring = nullptr;
    std::vector<engine::Object*> sparks;
    engine::Vec3 at; // the burst's centre, in the world
    float seconds = -1.0f;
};
