// The HUD's star label: the stars counted against the level's target, and
// the star credits left in brackets while there are any ("4/10(3)").
#pragma once

#include <string>

#include "engine/Behaviour.h"

class inf_star : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    // The counters the text was last made from: a frame with the same ones
    // keeps the text without making the string again.
    bool made_ = false;
    int madeFrom_[3] = {};
    std::string madeText_;
};
