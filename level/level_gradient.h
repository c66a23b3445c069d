// An edge decoration under the camera of a level: it keeps the distance to
// the top edge of the view (or, with `up_down`, to the bottom edge) that it
// has at a half-height of 4.6, whatever size the camera gives the view.
#pragma once

#include "engine/Behaviour.h"

class level_gradient : public engine::Behaviour {
public:
    bool up_down = false; // false: pinned to the top edge; true: to the bottom edge

    void onStart() override;
    void onUpdate() override;

private:
    static constexpr float kAuthoredHalfHeight = 4.6f; // the view the scene places it for

    float panel_x_start = 0.0f;
    float panel_y_start = 0.0f;
    float panel_z_start = 0.0f;
    float panel_y = 0.0f;
    float targ_y = 0.0f;
};
