// A block: the ball turns back on it. A touch pushes the block a little in
// the ball's direction and lets it slide back; a block with a touch count
// breaks after that many touches, drifts sideways, falls, spins and is
// removed. Its colour comes from the level's colour and the colour mode, its
// transparency from the touches it has left.
#pragma once

#include <string>

#include "engine/Behaviour.h"

class block : public engine::Behaviour {
public:
    int bell_destroy = 0; // touches that break the block; 0 never breaks
    bool out_and = false; // a broken block drifts the way the ball was going
    bool out_inv = false; // a broken block drifts against it (wins over out_and)

    void onStart() override;
    void onUpdate() override;
    void onContact(engine::Object& other, const std::string& tag) override;
    void onBecameVisible() override;
    void onBecameInvisible() override;

private:
    struct Rgb {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
    };

    static constexpr float block_speed = 1.5f; // drift of a falling block
    static constexpr float kPushShare = 0.6f;  // push speed as a share of block_speed
    static constexpr float kPushLength = 0.05f;
    static constexpr float kFallGain = 6.0f;   // growth of the fall speed per second
    static constexpr float kSpin = -75.0f;     // degrees per second, times the drift direction
    static constexpr float kFallDepth = 10.0f; // a falling block is drawn this much nearer
    static constexpr float kRemoveDelay = 3.0f;
    static constexpr float kLevelShare = 0.6f; // chance of the level colour among random ones
    static constexpr float kRampFloor = 5.0f;  // below this height the ramp starts black
    static constexpr float kRampMinTop = 0.1f; // finish height used when the finish is at 0 or below

    void fmerg();

    float block_x = 0.0f;
    float block_y = 0.0f;
    float block_z = 0.0f;
    float x_start = 0.0f;
    float x_start_2 = 0.0f;
    int block_x_znak = 1;
    int ball_x_znak = 1;
    float block_speed_y = 0.0f;
    int bell_destroy_n = 0;
    bool block_init = false;
    bool block_sdig_1 = false;
    bool block_sdig_2 = false;
    Rgb colorb;
    float merg = 0.0f;
    float rnd = 0.0f;
    int n_color = 0;
    float kb = 1.0f;
    float cmax = 0.0f;
    int bell_des = 0;
    float k_merg = 1.0f;
};
