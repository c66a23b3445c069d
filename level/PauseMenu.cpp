#include "level/PauseMenu.h"

#include "engine/Runtime.h"
#include "input/CameraController.h"
#include "input/PressButtons.h"
#include "level/Bort.h"
#include "level/InfPanel.h"

void PauseMenu::onStart()
{
    menu_start = object().position();
    start_time = 0.0f;
    start_line = 0.0f;
    init_restart = false;
    init_menu = false;
    caseSwitch = 0;
    scenes().setTimeScale(1.0f);
}

// Both events pause from whatever state the machine is in, also during the
// countdown or while the gates close; coming back does nothing by itself.
void PauseMenu::onFocusLost()
{
    caseSwitch = kPause;
}

void PauseMenu::onAppPaused()
{
    caseSwitch = kPause;
}

void PauseMenu::park()
{
    object().setPosition(menu_start);
    object().playSound();
}

// One state per frame; a new state takes effect on the next frame.
void PauseMenu::onUpdate()
{
    mouse_y = CameraController::mousePos_y - CameraController::CameraController_cam_y;
    const bool inStrip = mouse_y > InfPanel::panel_y_targ - kStripMargin;
    const bool held = CameraController::mouse_button;
    const bool back = input().back;

    switch (caseSwitch) {
    case 0: // reset
        start_time = 0.0f;
        start_line = 0.0f;
        init_restart = false;
        init_menu = false;
        caseSwitch = 1;
        break;
    case 1: // playing: while the gates move only the Back key pauses
        if (!Bort::bort_lock && held) {
            caseSwitch = 2;
        }
        if (back) {
            caseSwitch = 3;
        }
        break;
    case 2: // pressed during play
        caseSwitch = inStrip ? 3 : 1;
        break;
    case 3: // pause: the camera stands still at time scale 0, so the overlay stays centred
        scenes().setTimeScale(0.0f);
        object().setPosition({0.0f, CameraController::CameraController_cam_y, menu_start.z});
        start_line = 1.0f;
        object().playSound();
        caseSwitch = 4;
        break;
    case 4: // the finger that paused must lift before anything counts
        if (!held) {
            caseSwitch = 5;
        }
        break;
    case 5: // paused: each test overrides the ones before it
        if (back) {
            caseSwitch = 7;
        }
        if (held) {
            caseSwitch = 6;
        }
        if (mbuton_resume::clickd) {
            caseSwitch = 7;
        }
        if (mbuton_restart::clickd) {
            caseSwitch = 10;
        }
        if (mbuton_menu::clickd) {
            caseSwitch = 11;
        }
        break;
    case 6: // pressed while paused: the strip resumes like the resume button
        caseSwitch = inStrip ? 7 : 5;
        break;
    case 7: // resume
        park();
        caseSwitch = 8;
        break;
    case 8: // countdown, with the level still frozen
        if (start_time < kCountdown) {
            start_time += time().unscaledDelta;
            start_line = 1.0f - kBarRate * start_time;
        } else {
            caseSwitch = 9;
        }
        break;
    case 9: // countdown end
        start_line = 0.0f;
        scenes().setTimeScale(1.0f);
        caseSwitch = 0;
        break;
    case 10: // restart: the gates close on unscaled time and reload the level
        park();
        init_restart = true;
        caseSwitch = 12;
        break;
    case 11: // to the menu, through the gates as well
        park();
        init_menu = true;
        caseSwitch = 12;
        break;
    case 12: // leaving: the time scale stays 0 until the gates load the next scene
        break;
    default:
        caseSwitch = 0;
        break;
    }
}
