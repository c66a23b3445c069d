// The HUD's level-number label: "L." and the number of the level played.
#pragma once

#include "engine/Behaviour.h"
#include "level/CountedText.h"

class inf_level : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    CountedText<1> text_;
};
