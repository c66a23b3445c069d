// The HUD's level-number label: "L." and the number of the level played.
#pragma once

#include "engine/Behaviour.h"

class inf_level : public engine::Behaviour {
public:
    void onUpdate() override;
};
