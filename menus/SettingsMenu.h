// The settings screen's controller. Each frame it runs six tests in a fixed
// order: Back (the button or the Back key) returns to the main menu without
// its fade-in; sound, colour mode, screen frame and upside-down each change
// their stored option, flush, and reload the screen so the value labels show
// the new value; the privacy button opens the privacy policy. Sound and
// orientation take effect at once; the screen frame with the next scene's
// camera; the colour mode with the next level.
#pragma once

#include "engine/Behaviour.h"

class SettingsMenu : public engine::Behaviour {
public:
    void onUpdate() override;

private:
    static constexpr float kVolumeOn = 0.6f;
};
