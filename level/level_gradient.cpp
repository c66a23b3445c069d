/*
 * Works out the wanted height from the current view each frame and moves the object only when it
 * differs.
 */
#include "level/level_gradient.h"

#include "engine/Camera.h"

void level_gradient::onStart()
{
    const engine::Vec3 p = object().localPosition();
    panel_x_start = p.x;
    panel_y_start = p.y;
    panel_z_start = p.z;
}

void level_gradient::onUpdate()
{
    const float h = view().halfHeight;
    // Placed at 4.0, with a half-height of 5.0, the top case gives 5.0 - 0.6 = 4.4.
    targ_y = up_down ? (panel_y_start + kAuthoredHalfHeight) - h : h - (kAuthoredHalfHeight - panel_y_start);
    panel_y = object().localPosition().y;
    if (panel_y != targ_y) {
        object().setLocalPosition({panel_x_start, targ_y, panel_z_start});
    }
}
