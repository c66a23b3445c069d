// A save, in one of two roles chosen per object in the scene. As a pickup it
// spins slowly in the field; when the ball collects it (the ball counts it)
// it spins fast, grows and fades, then removes itself. As a save effect it
// rests out of sight and, when a save turns the ball back at its edge, flies
// in from just outside that edge at the ball's height, spinning, growing and
// fading, then returns to its place to wait for the next save there.
#pragma once

#include <string>

#include "engine/Behaviour.h"

class kit : public engine::Behaviour {
public:
    bool kit_save = false; // false: a pickup; true: a save effect
    bool kit_left = false; // a save effect for the left edge (else the right)

    void onStart() override;
    void onUpdate() override;
    void onContact(engine::Object& other, const std::string& tag) override;
    void onBecameVisible() override;
    void onBecameInvisible() override;

    // Back to the look and place of the first frame.
    void kit_Start();

private:
    static constexpr float kit_speed = 1.5f; // rate of the effect: growth 0.8 of it, fade 1.1 of it per second
    static constexpr float speed_x = 1.5f;   // sideways speed of a flying save effect
    static constexpr float x_left = -3.0f;   // a flight starts at this x times its direction
    static constexpr float kGrowShare = 0.8f;
    static constexpr float kFadeShare = 1.1f;
    static constexpr float kSpinWaiting = 75.0f; // degrees per second, anticlockwise
    static constexpr float kSpinEffect = 300.0f;

    engine::Vec2 scale_start{1.0f, 1.0f};
    float kit_merg = 1.0f;
    bool kit_init = false;
    bool init_save = false;
    float znak = 1.0f;
    float kit_x = 0.0f;
    float kit_y = 0.0f;
    float kit_x_start = 0.0f;
    float kit_y_start = 0.0f;
    float kit_z_start = 0.0f;
};
