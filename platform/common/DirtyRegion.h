// Works out which parts of the output a new frame paints differently from the
// frame already there, so a front end whose output keeps its pixels between
// frames (the desktop's software window, the web page's canvas) repaints and
// presents only those parts. Items are compared with the last painted list
// by content, not by identity: a shared run at the start and at the end is
// skipped, and what is left is compared place by place when both sides hold
// as many items, so a ball moving over a still field dirties only its old and
// new boxes. Boxes are gathered into a few rectangles, merged where that
// costs little extra area. Any change of projection, and an invalidate()
// (exposed, resized or lost output), repaints the whole output.
#pragma once

#include <functional>
#include <vector>

#include "engine/Drawable.h"
#include "platform/common/Shapes.h"

namespace platform {

// Output pixels, half-open: [x0, x1) x [y0, y1).
struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;

    bool empty() const { return x1 <= x0 || y1 <= y0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(x1 - x0) * (y1 - y0); }
    bool overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool operator==(const PixelRect& o) const = default;
};

PixelRect unite(const PixelRect& a, const PixelRect& b);
PixelRect intersect(const PixelRect& a, const PixelRect& b);

// The pixel box round a box of `half` extents at `centre` (world units),
// turned by `degrees`, widened by `pad` pixels on every side. Non-finite input
// gives the whole output, so a frame of unknown extent is repainted in full.
PixelRect turnedBox(engine::Vec2 centre, engine::Vec2 half, float degrees, const Projection& projection, float pad);

// The box a sprite item paints into, fringe and rounding included. Text
// items have no box here: their width is the front end's to measure.
PixelRect spriteBounds(const engine::DrawItem& item, const Projection& projection);

class DirtyRegion {
public:
    // The box an item paints into, in output pixels; it may be larger than
    // the paint, never smaller.
    using Bounds = std::function<PixelRect(const engine::DrawItem&)>;

    // More rectangles than this are merged into fewer, larger ones.
    static constexpr std::size_t kMaxRects = 6;

    // The rectangles (clipped to the output, not overlapping one another) to
    // repaint so the output shows `list`; empty when it already does. Keeps
    // `list` as the new last frame: call it only for frames that are painted.
    const std::vector<PixelRect>& update(const engine::DrawList& list, const Projection& projection,
                                         const Bounds& bounds);
    // The next update() repaints the whole output.
    void invalidate() { valid_ = false; }

    // Pixels the last update() asked to repaint, for statistics.
    long long dirtyPixels() const;

private:
    void add(PixelRect r);

    bool valid_ = false;
    Projection projection_;
    engine::Drawing last_;
    std::vector<PixelRect> lastBoxes_;
    std::vector<PixelRect> boxes_; // this frame's, kept for the next
    std::vector<PixelRect> rects_;
    PixelRect output_;
};

} // namespace platform
