// The orthographic view of the scene's main camera: a centre in world space,
// a half-height, and the screen's pixel size, with the mappings both ways.
// Screen pixels have their origin at the top-left with y growing down.
#pragma once

#include <cmath>

#include "engine/Math.h"

namespace engine {

struct View {
    Vec2 center;
    float halfHeight = 5.0f;
    Vec2 screen{450.0f, 800.0f}; // pixels

    float aspect() const { return screen.y > 0.0f ? screen.x / screen.y : 1.0f; }
    float halfWidth() const { return halfHeight * aspect(); }
    Vec2 screenToWorld(Vec2 px) const;
    Vec2 worldToScreen(Vec2 world) const;
    // Does a world-space box (centre, half extents) touch the view? Inline:
    // the visibility phase asks it for every drawable in every tick.
    bool touches(Vec2 c, Vec2 half) const
    {
        return std::fabs(c.x - center.x) <= half.x + halfWidth() && std::fabs(c.y - center.y) <= half.y + halfHeight;
    }
};

} // namespace engine
