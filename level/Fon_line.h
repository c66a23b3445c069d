// A background line of a level: a coloured sprite hanging under the camera
// that drifts at its own constant velocity, wraps around inside a fixed
// window about the view, and is pushed against the camera's vertical
// movement so the lines form a slower parallax layer behind the field. It
// also shows the colour mode: grey keeps the scene colour, colour shows a
// pale tint of the level's colour, and automatic shades from the scene
// colour into that tint as the camera climbs toward the level's finish.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Math.h"
#include "engine/Runtime.h"
#include "engine/Store.h"

class Fon_line : public engine::Behaviour {
public:
    engine::Vec3 line_speed; // drift velocity before scaling; x and y count

    void onStart() override;
    void onUpdate() override;

private:
    // The stored colour mode as of this frame.
    int colorMode();

    // One store read per frame for all lines: the frame it was read in, and
    // the store and runtime it was read from.
    inline static const engine::Store* modeStore_ = nullptr;
    inline static const engine::Runtime* modeRuntime_ = nullptr;
    inline static long long modeFrame_ = -1;
    inline static int mode_ = 0;

    static constexpr float line_speed_k = 0.2f; // scale applied to line_speed
    static constexpr float cam_speed = 0.7f;    // share of the camera's climb taken off the line's y
    static constexpr float x_min = -4.5f;       // the wrap window, about the view's centre
    static constexpr float x_max = 4.5f;
    static constexpr float y_min = -9.0f;
    static constexpr float y_max = 9.0f;
    static constexpr float kTintWhite = 0.87f; // share of white in the level tint
    static constexpr float kCamFloor = 0.1f;   // the lowest camera height the shading uses

    engine::Vec3 line_speed_norm;
    float line_x = 0.0f;
    float line_z = 0.0f;
    float line_y = 0.0f;
    float cam_y1 = 0.0f;
    float cam_y2 = 0.0f;
    float cam_sdv = 0.0f;
    engine::Color colori; // the scene colour
    engine::Color colorl; // the level tint
    engine::Color coloro; // this frame's colour
    engine::Color colorw; // white
    int n_color = 0;
    float cmax = 0.0f; // the level's top height
    float camy = 0.0f;
    float kl = 0.0f;
};
