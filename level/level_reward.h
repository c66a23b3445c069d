// The credits a level pays on its first win. Once the ball has stored the
// win, `reward_kit` save credits and `reward_star` star credits are added to
// the stored balances with one flush, and the grant shows under the info
// panel's counts (children "RewardKit" and "RewardStar"). A level won before
// pays nothing: neither one unlocked past at its start nor one at or below
// the stored mark of paid levels. The mark is needed because the finish
// screen takes the last unlock back, so the unlock count alone would pay
// the last level again on every replay.
#pragma once

#include "engine/Behaviour.h"

class level_reward : public engine::Behaviour {
public:
    int reward_kit = 0;  // save credits the first win adds
    int reward_star = 0; // star credits the first win adds

    void onStart() override;
    void onUpdate() override;
    void onLateUpdate() override;

private:
    static constexpr float kBelowPanel = 0.62f; // the grant's height under the panel's centre
    static constexpr float kPopSeconds = 0.3f;  // the grant shows large and shrinks to size
    static constexpr float kPopGrow = 0.6f;

    void show(float alpha, float scale);

    int level_number = 0;
    bool first_win = false; // decided at the level's start, before the ball stores anything
    bool granted = false;
    float shown_for = -1.0f; // seconds since the grant showed; below 0 while hidden
};
