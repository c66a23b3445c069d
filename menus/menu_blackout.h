// The main menu's fade panel. This class owns the menu's zoom factor, which
// every camera multiplies into its view size.
#pragma once

#include "engine/Behaviour.h"

class menu_blackout : public engine::Behaviour {
public:
    inline static float cam_start = 0.0f;     // the main menu's zoom factor; 0 counts as 1
};
