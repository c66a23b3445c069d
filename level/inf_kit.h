// The HUD's saves label: carried credits and collected pickups joined by
// "+" ("2+1"), "0" when neither is left, and the reserve in brackets while
// there is any ("3(2)", "0(5)").
#pragma once

#include <string>

#include "engine/Behaviour.h"
#include "level/CountedText.h"

class inf_kit : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    std::string s1;
    std::string s2;
    std::string s3;
    std::string s4;
    CountedText<3> text_;
};
