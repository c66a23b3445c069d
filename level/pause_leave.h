// The pause overlay's way out after Restart or Menu. The overlay itself is
// parked out of view at once and the level stands frozen while the gates
// slide out, so this stand-in of it (the dim, the card and the three buttons
// with their captions) takes its place for the close: the buttons slide down
// and fade, then the dim fades. It reads the overlay's choices only.
#pragma once

#include <utility>
#include <vector>

#include "engine/Behaviour.h"

class pause_leave : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

    bool leaving() const { return seconds >= 0.0f; }

private:
    static constexpr float kSlideSeconds = 0.45f; // the buttons' slide and fade
    static constexpr float kSlide = 2.5f;         // how far the buttons slide down
    static constexpr float kDimSeconds = 1.5f;    // the dim's fade, within the gates' 1.9 s
    static constexpr float kAway = 40.0f;         // parked this far aside while idle

    void show(float t);

    engine::Object* dim = nullptr;
    engine::Object* buttons = nullptr;
    float dimAlpha = 0.0f;
    std::vector<std::pair<engine::Object*, float>> parts; // the buttons' drawables and their own alpha
    float seconds = -1.0f;                                // since the choice; below 0 while idle
};
