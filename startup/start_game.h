// Start-up: on the first frame of the start-up scene, brings the stored
// settings into shape (first-start defaults, migrations of older data,
// repairs), writes the data version, flushes, applies the sound volume, the
// screen orientation and the time scale, and loads the main menu.
#pragma once

#include "engine/Behaviour.h"

class start_game : public engine::Behaviour {
public:
    void onStart() override;

    static constexpr int Level_first = 6;   // the build-list index of the first level

private:
    static constexpr int Game_version = 25;
    static constexpr float kVolumeOn = 0.6f;
};
