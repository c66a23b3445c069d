#include "menus/menu_blackout.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/Store.h"
#include "menus/TopMenu.h"
#include "names/StoredKeys.h"

void menu_blackout::setAlpha(float a)
{
    object().drawable().color.a = a;
}

void menu_blackout::onStart()
{
    const bool fadeIn = store().get(keys::blackout) == 1;
    merg_start = fadeIn;
    merg_time = fadeIn ? merg_const : 0.0f;
    merg_a = fadeIn ? 1.0f : 0.0f;
    cam_start = fadeIn ? kZoomStart : 1.0f;
    store().set(keys::blackout, 1);
    const engine::Vec3 p = object().localPosition();
    object().setLocalPosition({p.x, p.y, kDepth});
    // The alpha is half the clock, so the two seconds run from opaque to clear.
    setAlpha(merg_time * 0.5f);
}

void menu_blackout::onUpdate()
{
    const float dt = time().delta;

    if (merg_start) {
        if (merg_time > 0.0f) {
            merg_time -= dt;
        } else {
            merg_start = false;
            merg_time = 0.0f;
        }
        merg_a = std::max(merg_time * 0.5f, 0.0f);
        setAlpha(merg_a);
    }

    if (cam_start < 1.0f) {
        cam_start += dt * kZoomRate;
    } else {
        cam_start = 1.0f;
    }

    // A Play click during the fade-in waits in `blackout` until it has ended.
    if (TopMenu::blackout && !merg_start) {
        if (merg_time < merg_const_out) {
            merg_time += dt;
        } else {
            scenes().loadScene(store().get(keys::level));
        }
        merg_a = std::min(merg_time, 1.0f);
        setAlpha(merg_a);
    }
}

// Leaving the menu before the zoom has reached 1 would leave every later
// scene drawn zoomed until the menu came back.
void menu_blackout::onDestroy()
{
    cam_start = 1.0f;
}
