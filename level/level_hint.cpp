#include "level/level_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/Platform.h"
#include "input/CameraController.h"
#include "labels/GuideLabels.h"
#include "level/Bort.h"
#include "level/PauseMenu.h"
#include "level/Text_Level.h"
#include "level/bell.h"

void level_hint::onStart()
{
    finger = object().findInTree("HintFinger");
    arrow = object().findInTree("HintArrow");
    arrowHead = object().findInTree("HintArrowHead");
    label = object().findInTree("HintCaption");
    if (label != nullptr && label->drawable().isText()) {
        label->drawable().text.text = guideCaption(GuideId::drag_down, device().systemLanguage());
    }
    restX = object().localPosition().x;
    started = false;
    introduced = false;
    sinceStart = 0.0f;
    shown = false;
    held = false;
    idle = 0.0f;
    fade = 0.0f;
    phase = 0.0f;
    place(0.0f);
}

void level_hint::onUpdate()
{
    // The ball has set the level number by the first per-frame step.
    if (bell::level_text != hint_level) {
        fade = 0.0f;
        shown = false;
        place(0.0f);
        setUpdating(false);
        return;
    }
    // Unscaled, so the idle count and the fades go on while a pause holds the level.
    const float dt = time().unscaledDelta;
    const bool closing = bell::Level_close || PauseMenu::init_restart || PauseMenu::init_menu;
    if (Text_Level::Level_start && !started) {
        started = true;
        sinceStart = 0.0f;
    }
    // It first shows once the gates are in, when a drag can climb, and the
    // falling title has passed below it.
    if (started && !introduced) {
        sinceStart += dt;
        if (sinceStart >= kAfterStart && !Bort::bort_lock) {
            introduced = true;
            shown = true;
            idle = 0.0f;
        }
    }

    const float camY = CameraController::CameraController_cam_y;
    const float fingerY = CameraController::mousePos_y - camY;
    if (CameraController::mouse_button) {
        if (!held) {
            held = true;
            pressCamY = camY;
            pressFingerY = fingerY;
        }
        idle = 0.0f;
        const bool climbed = camY - pressCamY >= kClimb;
        if (climbed) {
            shown = false;
        } else if (fingerY - pressFingerY >= kWrongWay && camY <= pressCamY) {
            shown = true;
        }
    } else {
        held = false;
        idle += dt;
        if (idle >= kIdle && introduced) {
            shown = true;
        }
    }
    if (closing || !introduced) {
        shown = false;
    }

    // Under the pause overlay the hint steps aside without forgetting itself.
    const float target = shown && time().scale > 0.0f ? 1.0f : 0.0f;
    fade = fade < target ? std::min(target, fade + kFadeRate * dt) : std::max(target, fade - kFadeRate * dt);
    phase = fade > 0.0f ? phase + dt : 0.0f;
    place(phase);
}

void level_hint::place(float seconds)
{
    engine::Vec3 p = object().localPosition();
    p.x = fade > 0.0f ? restX : restX + kAway;
    object().setLocalPosition(p);
    if (fade <= 0.0f) {
        return;
    }
    // One stroke: the finger rests, slides down the arrow's length, rests
    // and starts over. Only its place changes, so the desktop's sprite cache
    // keeps drawing it from one texture.
    const float t = std::fmod(seconds, kCycle) / kCycle;
    const float stroke = std::clamp((t - 0.15f) / 0.6f, 0.0f, 1.0f);
    const float eased = stroke * stroke * (3.0f - 2.0f * stroke);
    if (finger != nullptr) {
        engine::Vec3 f = finger->localPosition();
        f.y = kStroke * 0.5f - kStroke * eased;
        finger->setLocalPosition(f);
        finger->drawable().color.a = 0.85f * fade;
    }
    for (engine::Object* a : {arrow, arrowHead}) {
        if (a != nullptr) {
            a->drawable().color.a = 0.45f * fade;
        }
    }
    if (label != nullptr) {
        label->drawable().color.a = fade;
    }
}
