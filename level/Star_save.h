// The star catcher under the camera, which spends star credits on stars that
// scroll past it. This class owns the catcher's shared statics; the ball reads
// them, and with no catcher in a scene they keep their last values (0 at start).
#pragma once

#include "engine/Behaviour.h"

class Star_save : public engine::Behaviour {
public:
    inline static int star_bay_n = 0;           // star credits left in this level
    inline static int star_save_sum = 0;        // stars caught in this level
    inline static bool sound_star_save = false; // pulse: a star was caught
};
