// The HUD's star label: the stars counted against the level's target, and
// the star credits left in brackets while there are any ("4/10(3)").
#pragma once

#include "engine/Behaviour.h"
#include "level/CountedText.h"

class inf_star : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    CountedText<3> text_;
};
