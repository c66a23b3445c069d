// Start-up: on the first frame of the start-up scene, brings the stored
// settings into shape (first-start defaults, migrations of older data,
// repairs), writes the data version, flushes, applies the sound volume, the
// screen orientation and the time scale, and loads the main menu.
#pragma once

#include "engine/Behaviour.h"
#include "engine/Store.h"

class start_game : public engine::Behaviour {
public:
    void onStart() override;

    // Start-up's repairs of the stored settings (first-start defaults,
    // migrations of older data, range fixes), the data version, and a flush.
    // `sceneCount` is the length of the build list.
    static void repairSettings(engine::Store& store, int sceneCount);
    // For a front end that opens a scene directly instead of the start-up
    // scene: runs repairSettings when the store has never been through
    // start-up (no first-start marker), so the scene sees the settings a
    // player's would hold. Returns whether it ran.
    static bool repairIfFresh(engine::Store& store, int sceneCount);

    static constexpr int Level_first = 6; // the build-list index of the first level

private:
    static constexpr int Game_version = 25;
    static constexpr float kVolumeOn = 0.6f;
};
