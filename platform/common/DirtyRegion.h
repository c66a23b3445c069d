// Works out which parts of the output a new frame paints differently from the
// frame already there, so a front end whose output keeps its pixels between
// frames (the desktop's software window, the web page's canvas) repaints and
// presents only those parts. Items are compared with the last painted list
// by content, not by identity: a shared run at the start and at the end is
// skipped, and what is left is compared place by place when both sides hold
// as many items, so a ball moving over a still field dirties only its old and
// new boxes. A long, thin sprite turned off the axes (a slanted streak) is
// covered by several boxes along its length rather than by one box round
// it, which would be mostly empty. Boxes are gathered into a few
// rectangles, merged where that costs little extra area; rectangles may
// overlap, and repainting an overlap twice gives the same pixels. Any
// change of projection, and an invalidate() (exposed, resized or lost
// output), repaints the whole output.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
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

// In line: the dirty region's merges call these thousands of times a frame.
inline PixelRect unite(const PixelRect& a, const PixelRect& b)
{
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

inline PixelRect intersect(const PixelRect& a, const PixelRect& b)
{
    const PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

// Every pixel of the output.
inline PixelRect outputRect(const Projection& p)
{
    return {0, 0, static_cast<int>(std::ceil(p.output.x)), static_cast<int>(std::ceil(p.output.y))};
}

// The pixel box round a box of `half` extents at `centre` (world units),
// turned by `degrees`, widened by `pad` pixels on every side. Non-finite input
// gives the whole output, so a frame of unknown extent is repainted in full.
PixelRect turnedBox(engine::Vec2 centre, engine::Vec2 half, float degrees, const Projection& projection, float pad);

// The box a sprite item paints into, fringe and rounding included. Text
// items have no box here: their width is the front end's to measure.
PixelRect spriteBounds(const engine::DrawItem& item, const Projection& projection);

// Boxes whose union holds every pixel a sprite item paints: spriteBounds()
// itself, or for a long, thin sprite turned off the axes a run of smaller
// boxes along its length. Appended to `out`; nothing for a text item.
void spriteFootprint(const engine::DrawItem& item, const Projection& projection, std::vector<PixelRect>& out);

class DirtyRegion {
public:
    // The box an item paints into, in output pixels; it may be larger than
    // the paint, never smaller.
    using Bounds = std::function<PixelRect(const engine::DrawItem&)>;

    // More rectangles than this are merged into fewer, larger ones.
    static constexpr std::size_t kMaxRects = 16;

    // How eagerly boxes are gathered. A new box is folded into a rectangle
    // when the merge adds at most 1 / foldShare of the smaller one's area,
    // and at most maxRects (up to kMaxRects) are kept. The web's canvas
    // keeps the default; the desktop's software window, whose cost is
    // mostly per rectangle and per item met, gathers into fewer, larger
    // ones.
    struct Gathering {
        std::size_t maxRects = kMaxRects;
        long long foldShare = 4;
    };
    static constexpr Gathering kFewer{8, 1};

    DirtyRegion() = default;
    explicit DirtyRegion(Gathering gathering);

    // The rectangles (clipped to the output, each of them non-empty) to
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
    // rects_ changed one at a time, with pairWaste_ kept up to date.
    void pushRect(const PixelRect& r);
    void eraseRect(std::size_t i);
    void clearRects();
    // The pixels item `i` of a list covers, into pieces_ (from pieceStart_[i]).
    void keepFootprint(const engine::DrawItem& item, const PixelRect& box);
    void addPieces(const std::vector<PixelRect>& pieces, const std::vector<std::size_t>& start, std::size_t i);
    // Item i changed in place (lists of the same length).
    void addMoved(std::size_t i);

    Gathering gathering_;
    bool valid_ = false;
    Projection projection_;
    engine::Drawing last_;
    // Footprints, flat: item i's boxes are [start[i], start[i + 1]).
    std::vector<PixelRect> lastPieces_;
    std::vector<std::size_t> lastStart_;
    std::vector<PixelRect> pieces_; // this frame's, kept for the next
    std::vector<std::size_t> pieceStart_;
    std::vector<PixelRect> rects_;
    // The pixels a merge of rects_[i] and rects_[j] would add, at
    // [slot_[i] * kStride + slot_[j]]: worked out once, as a rectangle
    // comes in, so that finding the cheapest pair to merge works none of
    // them out again. A rectangle keeps its slot while others come and go;
    // there are at most kMaxRects + 1, one past the cap until it merges.
    static constexpr std::size_t kStride = kMaxRects + 1;
    std::array<long long, kStride * kStride> pairWaste_{};
    std::vector<std::size_t> slot_;
    std::array<bool, kStride> slotUsed_{};
    PixelRect output_;
};

} // namespace platform
