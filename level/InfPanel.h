// The info panel of a level (level number, stars, saves). This class owns the
// panel's shared statics.
#pragma once

#include "engine/Behaviour.h"

class InfPanel : public engine::Behaviour {
public:
    inline static float panel_y_targ = 0.0f; // the panel's height in the view, from its centre
    inline static float panel_y_out = 0.0f;  // 0.8 minus panel_y_targ: near the view's bottom edge
};
