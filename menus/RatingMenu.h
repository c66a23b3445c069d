// The rating prompt's controller. Rate later (or the Back key) counts one
// more refusal in the stored rating state and goes straight on to the current
// level. Rate now marks the game as rated for good, opens the store page and
// goes on about a second after the player is back: losing focus (as opening
// the store page does) starts that wait over.
#pragma once

#include "engine/Behaviour.h"

class RatingMenu : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;
    void onFocusLost() override;

private:
    static constexpr int kRated = 1000;
    static constexpr float kWait = 1.0f; // unscaled seconds

    bool Rating_out = false; // rate now was chosen; waiting to leave
    float dt = 0.0f;         // time waited since then, or since focus was last lost
};
