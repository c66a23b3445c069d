// The side gates that slide in when play starts and out when the level
// closes. This class owns the gates' shared static.
#pragma once

#include "engine/Behaviour.h"

class Bort : public engine::Behaviour {
public:
    inline static bool bort_lock = false; // a gate is moving: no scrolling, no pausing by touch
};
