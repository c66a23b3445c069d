// The HUD's resume-countdown bar: hidden while the game runs, full width as
// soon as the pause overlay opens, shrinking to nothing over the resume
// countdown, hidden again when play resumes.
#pragma once

#include "engine/Behaviour.h"

class inf_start : public engine::Behaviour {
public:
    void onStart() override;
    void onUpdate() override;

private:
    bool start_init = false;
    engine::Vec2 scale_start{1.0f, 1.0f};
    float scale_x = 0.0f;
};
