// The HUD's saves label: carried credits and collected pickups joined by
// "+" ("2+1"), "0" when neither is left, and the reserve in brackets while
// there is any ("3(2)", "0(5)").
#pragma once

#include <string>

#include "engine/Behaviour.h"

class inf_kit : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    std::string s1;
    std::string s2;
    std::string s3;
    std::string s4;
    // The counters the text was last made from: a frame with the same ones
    // keeps the text without making the strings again.
    bool made_ = false;
    int madeFrom_[3] = {};
    std::string madeText_;
};
