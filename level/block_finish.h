// The level's finish marker at the top of the field: on creation it publishes
// its height, which the blocks' brightness ramp reads.
#pragma once

#include "engine/Behaviour.h"

class block_finish : public engine::Behaviour {
public:
    inline static float level_ymax = 0.0f;

    void onCreate() override;
};
