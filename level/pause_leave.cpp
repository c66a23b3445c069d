/*
 * Waits for either choice flag, then runs one clock that show() turns into positions and alphas.
 * onStart must record the alphas first, since show() scales those records and not the current
 * values. Once the clock runs, the flags are no longer looked at.
 */
#include "level/pause_leave.h"

#include <algorithm>

#include "level/PauseMenu.h"

void pause_leave::onStart()
{
    dim = object().findInTree("LeaveDim");
    buttons = object().findInTree("LeaveButtons");
    dimAlpha = dim != nullptr ? dim->drawable().color.a : 0.0f;
    parts.clear();
    if (buttons != nullptr) {
        for (engine::Object* o : buttons->children()) {
            parts.emplace_back(o, o->drawable().color.a);
        }
    }
    seconds = -1.0f;
    engine::Vec3 p = object().localPosition();
    p.x = kAway;
    object().setLocalPosition(p);
}

void pause_leave::onUpdate()
{
    if (seconds < 0.0f) {
        if (!PauseMenu::init_restart && !PauseMenu::init_menu) {
            return;
        }
        // The first frame shows t = 0, the overlay's look before anything has moved.
        seconds = 0.0f;
    } else {
        // Unscaled: the level is frozen until the gates load the next scene.
        seconds += time().unscaledDelta;
    }
    show(seconds);
}

void pause_leave::show(float t)
{
    const float slide = std::min(1.0f, t / kSlideSeconds);
    const float dimLeft = std::max(0.0f, 1.0f - t / kDimSeconds);
    engine::Vec3 p = object().localPosition();
    p.x = dimLeft > 0.0f ? 0.0f : kAway;
    object().setLocalPosition(p);
    if (buttons != nullptr) {
        engine::Vec3 b = buttons->localPosition();
        // At 0.225 s slide is 0.5, so the buttons are 2.5 * 0.25 = 0.625 down and at half their
        // alpha.
        b.y = -kSlide * slide * slide; // eases in, like a drop
        buttons->setLocalPosition(b);
    }
    for (auto& [o, alpha] : parts) {
        o->drawable().color.a = alpha * (1.0f - slide);
    }
    if (dim != nullptr) {
        dim->drawable().color.a = dimAlpha * dimLeft;
    }
}
