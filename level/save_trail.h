// The whoosh of a save: a short trail of fading dots along the path the ball
// came by, left behind as it is turned back at the edge. It hangs under the
// ball, keeps the ball's last few places, and reads the ball's save flag.
#pragma once

#include <array>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Math.h"

class save_trail : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

    bool trailing() const { return seconds >= 0.0f; }

private:
    static constexpr int kPlaces = 8;        // the ball's last places kept
    static constexpr float kSeconds = 0.45f; // the trail's fade
    static constexpr float kAlpha = 0.5f;
    static constexpr float kAway = 40.0f; // idle dots stand this far aside, out of the draw list

    void show(float t);

    std::vector<engine::Object*> dots;
    std::array<engine::Vec3, kPlaces> places{};
    int next = 0;
    int kept = 0;
    std::array<engine::Vec3, kPlaces> trail{}; // the places at the save, newest first
    float seconds = -1.0f;
};
