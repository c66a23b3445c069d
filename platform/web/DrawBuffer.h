// The draw list as a flat run of 32-bit floats the page paints with
// Canvas 2D, already placed: each item carries the affine transform from its
// local units (y up) to canvas pixels, the upside-down turn included, so the
// page only sets the transform and fills a path. Two equal buffers paint the
// same picture, which lets the page skip a paint.
//
// Item: kind, r g b a (0..255), the six canvas transform numbers, then
//   Rect, Circle, Star: w h; RoundRect: w h radius; Ring: w h thickness;
//   Gradient: w h and the bottom colour; Polygon: n and n points;
//   Text (kind 7, transform in font pixels, y down): font pixels, align
//   (0 left, 1 centre, 2 right), byte count, the UTF-8 bytes padded to 4.
#pragma once

#include <vector>

#include "engine/Camera.h"
#include "engine/Drawable.h"

namespace web {

inline constexpr float kTextKind = 7.0f;

// Replaces `out` with the buffer of `list` seen through `view` on a screen of
// `view.screen` pixels.
void encodeDrawList(const engine::DrawList& list, const engine::View& view, bool upsideDown, std::vector<float>& out);

} // namespace web
