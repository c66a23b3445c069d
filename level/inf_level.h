// The HUD's level-number label: "L." and the number of the level played.
#pragma once

#include <string>

#include "engine/Behaviour.h"

class inf_level : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    // The level number the text was last made from.
    bool made_ = false;
    int madeFrom_ = 0;
    std::string madeText_;
};
