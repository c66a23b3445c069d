#include "input/PressButton.h"

#include "input/CameraController.h"
#include "input/PointerHit.h"

void PressButton::onStart()
{
    caseSwitch = 0;
    clickd_ = false;
    clickt = 0.0f;
    but_pos_start = object().localPosition();
    // Wait until drawn: a button off screen does not react at all.
    setUpdating(false);
}

void PressButton::onBecameVisible()
{
    setUpdating(true);
}

void PressButton::onBecameInvisible()
{
    // A press in progress is dropped; the rest position comes back with the
    // first step after the button is on screen again.
    setUpdating(false);
    caseSwitch = 0;
    clickd_ = false;
}

void PressButton::onDestroy()
{
    if (onDestroy_ == ClickOnDestroy::Clear) {
        clickd_ = false;
    }
}

// One row of the machine per frame, so the flag is up from this button's
// step in one frame to its step in the next: every other object sees it once.
void PressButton::onUpdate()
{
    const engine::Object::World w = object().world();
    but_pos = w.position;
    but_scal = w.scale;
    mous_x = pointerHit::distance(but_pos.x, CameraController::mousePos_x, but_scal.x);
    mous_y = pointerHit::distance(but_pos.y, CameraController::mousePos_y, but_scal.y);
    mouse_en = pointerHit::on(mous_x, mous_y);

    switch (caseSwitch) {
    case 0: // reset
        clickt = 0.0f;
        clickd_ = false;
        object().setLocalPosition(but_pos_start);
        caseSwitch = 1;
        break;
    case 1: // armed: a press that begins on the button or slides onto it
        clickd_ = false;
        if (CameraController::mouse_button && mouse_en) {
            caseSwitch = 2;
        }
        break;
    case 2: // press
        object().setLocalPosition({but_pos_start.x + svig, but_pos_start.y - svig, but_pos_start.z});
        caseSwitch = 3;
        break;
    case 3: // held; sliding off cancels (a not-a-number distance counts as off)
        if (!mouse_en) {
            caseSwitch = 0;
        } else if (!CameraController::mouse_button) {
            caseSwitch = 4;
        }
        break;
    case 4: // release
        object().setLocalPosition(but_pos_start);
        caseSwitch = 5;
        break;
    case 5: // delay
        if (clickt < delay_click) {
            clickt += timeBase_ == ClickTime::Unscaled ? time().unscaledDelta : time().delta;
        } else {
            caseSwitch = 6;
        }
        break;
    case 6: // click
        clickd_ = true;
        caseSwitch = 0;
        break;
    default:
        caseSwitch = 0;
        break;
    }
}
