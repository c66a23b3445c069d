/*
 * Keeps the position the scene gave the panel, then on each update sets its height from the view
 * and publishes both heights.
 */
#include "level/InfPanel.h"

#include <algorithm>

#include "engine/Camera.h"

void InfPanel::onStart()
{
    const engine::Vec3 p = object().localPosition();
    panel_x_start = p.x;
    panel_y_start = p.y;
    panel_z_start = p.z;
}

void InfPanel::onUpdate()
{
    const float h = view().halfHeight;
    // Placed at 3.6, with a half-height of 6, it stands at 5.
    targ_y = std::min(h - (kAuthoredHalfHeight - panel_y_start), kHighest);
    panel_y = object().localPosition().y;
    if (panel_y != targ_y) {
        object().setLocalPosition({panel_x_start, targ_y, panel_z_start});
    }
    panel_y_targ = targ_y;
    panel_y_out = kOutRaise - targ_y;
}
