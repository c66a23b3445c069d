// The finish screen after the last level. On entry it winds the stored
// progress back so that Play starts from the first level again, and takes
// back the one extra unlocked level the last win gave. Its cover then fades
// in from black, waits for a press (the finger or the Back key), fades out
// and leaves: for the rating prompt while the player has not rated the game,
// marking the prompt as the finish screen's own, otherwise for the menu.
#pragma once

#include "engine/Behaviour.h"

class Level_Finish : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

private:
    static constexpr float merg_const = 1.0f; // seconds, either way
    static constexpr float kDepth = -30.0f;   // in front of the whole screen
    static constexpr int kFromFinish = 999;   // the rating state the finish screen's prompt starts from
    static constexpr int kRated = 1000;       // the player chose to rate: never asked again

    float merg_time = 0.0f;  // the alpha itself
    bool merg_start = false; // the entry fade runs, or holds at clear until the finger lifts
    bool merg_end = false;   // a press has asked to leave
};
