// The level's settings object: on creation, before any first frame of the
// scene, it publishes the level's star target, block colouring and the ball's
// speed; on destruction it leaves a speed of 0 and a target no level reaches.
#pragma once

#include "engine/Behaviour.h"

class GamePole : public engine::Behaviour {
public:
    int star_level_max_in = 0;   // stars that win the level
    int block_color_in = 0;      // 0 black, 1 to 7 the block palette
    bool block_multi_in = false; // blocks also take random palette colours

    inline static float bell_speed = 0.0f;
    inline static int star_level_max = 0;
    inline static int block_color = 0;
    inline static bool block_multi = false;

    void onCreate() override;
    void onDestroy() override;

private:
    static constexpr float speed_start = 3.25f;
    static constexpr float kSpeedPerLevel = 48.0f; // levels per unit of speed
    static constexpr int kStarLevelNone = 1000;    // a target no level reaches

    float level = 0.0f;
};
