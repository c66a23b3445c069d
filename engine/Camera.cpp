/*
 * Both mappings go through screen fractions measured from the view's centre, flipping y on the
 * way.
 */
#include "engine/Camera.h"

#include <cmath>

namespace engine {

Vec2 View::screenToWorld(Vec2 px) const
{
    if (screen.x <= 0.0f || screen.y <= 0.0f) {
        return center;
    }
    // With the default view, pixel (450, 0) gives u = v = 0.5, which lands 2.8125 right of and 5
    // above the centre.
    const float u = px.x / screen.x - 0.5f;
    const float v = 0.5f - px.y / screen.y;
    return {center.x + u * 2.0f * halfWidth(), center.y + v * 2.0f * halfHeight};
}

Vec2 View::worldToScreen(Vec2 world) const
{
    const float hw = halfWidth();
    if (hw <= 0.0f || halfHeight <= 0.0f) {
        return {0.0f, 0.0f};
    }
    const float u = (world.x - center.x) / (2.0f * hw) + 0.5f;
    const float v = 0.5f - (world.y - center.y) / (2.0f * halfHeight);
    return {u * screen.x, v * screen.y};
}

} // namespace engine
