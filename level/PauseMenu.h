// The pause overlay of a level. This class owns the overlay's shared statics.
#pragma once

#include "engine/Behaviour.h"

class PauseMenu : public engine::Behaviour {
public:
    inline static float start_line = 0.0f;   // countdown bar fill: 1 full, 0 hidden
    inline static bool init_restart = false; // Restart was chosen
    inline static bool init_menu = false;    // Menu was chosen
};
