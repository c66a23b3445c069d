// The level select's controller. On creation, before any first frame of the
// screen, it copies the first level's scene index and the number of unlocked
// levels from the stored settings into statics the cells read. Each frame the
// back button or the Back key returns to the main menu, which then shows at
// once without its fade-in.
#pragma once

#include "engine/Behaviour.h"

class LevelsMenu : public engine::Behaviour {
public:
    inline static int orvo_level_first = 0; // scene index of level 1
    inline static int orvo_level_open = 0;  // levels 1 to this number are unlocked

    void onCreate() override;
    void onUpdate() override;
};
