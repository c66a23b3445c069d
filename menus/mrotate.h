// A decoration of the main menu that turns counter-clockwise about its own
// depth axis at 50 degrees per second of game time.
#pragma once

#include "engine/Behaviour.h"

class mrotate : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    static constexpr float kDegreesPerSecond = 50.0f;
};
