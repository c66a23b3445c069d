// Where the published pointer lies against a button. A button's hit area is
// a unit square on its world position, stretched by its world-space scale;
// distances are measured in half-widths and half-heights from its centre, so
// 1 is the edge. The press buttons and the level-select cells share this.
#pragma once

#include <cmath>

namespace pointerHit {

// |2 x (button - pointer) / scale|: 1 on the edge, above 1 outside. A
// negative scale hits the same area as the positive one.
inline float distance(float button, float pointer, float scale)
{
    return std::fabs(2.0f * (button - pointer) / scale);
}

// On the button, edge included. A not-a-number distance (a zero scale with
// the pointer on the centre line) fails the test and counts as off.
inline bool on(float mous_x, float mous_y)
{
    return mous_x <= 1.0f && mous_y <= 1.0f;
}

} // namespace pointerHit
