#include "platform/common/DirtyRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The fringe reaches past a shape's outline by up to this many fringe
// widths: at a sharp star or polygon tip, or at a square corner. One more
// pixel covers a copy landing on whole pixels and smoothing past the edge.
constexpr float kSharpReach = 2.5f;
constexpr float kCornerReach = 1.5f;
constexpr float kRoundingPad = 1.0f;

float padFor(const engine::Drawable& d, const Projection& projection)
{
    const bool sharp = d.sprite.shape == engine::SpriteShape::Star || d.sprite.shape == engine::SpriteShape::Polygon;
    return (sharp ? kSharpReach : kCornerReach) * projection.fringe + kRoundingPad;
}

bool sameProjection(const Projection& a, const Projection& b)
{
    return a.view.center.x == b.view.center.x && a.view.center.y == b.view.center.y &&
           a.view.halfHeight == b.view.halfHeight && a.view.screen.x == b.view.screen.x &&
           a.view.screen.y == b.view.screen.y && a.output.x == b.output.x && a.output.y == b.output.y &&
           a.upsideDown == b.upsideDown && a.fringe == b.fringe;
}

// Area a merge of the two would add beyond what they cover already.
long long waste(const PixelRect& a, const PixelRect& b)
{
    return unite(a, b).area() - a.area() - b.area() + intersect(a, b).area();
}

// waste() for two non-empty rectangles, as every one in rects_ is: without
// the empty cases' branches, for the merges weigh each new rectangle against
// every kept one, tens of thousands of times a second.
long long keptWaste(const PixelRect& a, const PixelRect& b)
{
    const auto span = [](int lo, int hi) { return static_cast<long long>(hi - lo); };
    const long long united =
        span(std::min(a.x0, b.x0), std::max(a.x1, b.x1)) * span(std::min(a.y0, b.y0), std::max(a.y1, b.y1));
    const long long shared = std::max(0LL, span(std::max(a.x0, b.x0), std::min(a.x1, b.x1))) *
                             std::max(0LL, span(std::max(a.y0, b.y0), std::min(a.y1, b.y1)));
    return united - span(a.x0, a.x1) * span(a.y0, a.y1) - span(b.x0, b.x1) * span(b.y0, b.y1) + shared;
}

// The pixel box round world extents `h` either side of `centre`.
PixelRect boxAround(engine::Vec2 centre, engine::Vec2 h, const Projection& projection, float pad)
{
    const Point a = projection.toPixels({centre.x - h.x, centre.y - h.y});
    const Point b = projection.toPixels({centre.x + h.x, centre.y + h.y});
    const float x0 = std::min(a.x, b.x) - pad;
    const float x1 = std::max(a.x, b.x) + pad;
    const float y0 = std::min(a.y, b.y) - pad;
    const float y1 = std::max(a.y, b.y) + pad;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
        return outputRect(projection);
    }
    // Clamped before the conversion: a box far off screen must not overflow.
    const float lo = -1.0e6f;
    const float hi = 1.0e6f;
    return {static_cast<int>(std::floor(std::clamp(x0, lo, hi))), static_cast<int>(std::floor(std::clamp(y0, lo, hi))),
            static_cast<int>(std::ceil(std::clamp(x1, lo, hi))), static_cast<int>(std::ceil(std::clamp(y1, lo, hi)))};
}

// Circles, rings and stars have every corner on the ellipse inside their
// box, so when turned they reach no farther than that ellipse does: for a
// turning star, about half the area of the turned box round it.
bool onEllipse(engine::SpriteShape shape)
{
    return shape == engine::SpriteShape::Circle || shape == engine::SpriteShape::Ring ||
           shape == engine::SpriteShape::Star;
}

} // namespace

PixelRect turnedBox(engine::Vec2 centre, engine::Vec2 half, float degrees, const Projection& projection, float pad)
{
    const double rad = engine::radians(degrees);
    const auto c = static_cast<float>(std::fabs(std::cos(rad)));
    const auto s = static_cast<float>(std::fabs(std::sin(rad)));
    const engine::Vec2 h{c * std::fabs(half.x) + s * std::fabs(half.y), s * std::fabs(half.x) + c * std::fabs(half.y)};
    return boxAround(centre, h, projection, pad);
}

PixelRect spriteBounds(const engine::DrawItem& item, const Projection& projection)
{
    if (item.drawable == nullptr || item.drawable->kind != engine::Drawable::Kind::Sprite) {
        return {};
    }
    const engine::Vec2 half = item.drawable->halfExtents();
    const engine::Vec2 scaled{half.x * item.scale.x, half.y * item.scale.y};
    const float pad = padFor(*item.drawable, projection);
    if (item.rotation == 0.0f || !onEllipse(item.drawable->sprite.shape)) {
        return turnedBox(item.position, scaled, item.rotation, projection, pad);
    }
    const double rad = engine::radians(item.rotation);
    const double c = std::cos(rad);
    const double s = std::sin(rad);
    const double hx = scaled.x;
    const double hy = scaled.y;
    const engine::Vec2 h{static_cast<float>(std::sqrt(hx * hx * c * c + hy * hy * s * s)),
                         static_cast<float>(std::sqrt(hx * hx * s * s + hy * hy * c * c))};
    return boxAround(item.position, h, projection, pad);
}

void spriteFootprint(const engine::DrawItem& item, const Projection& projection, std::vector<PixelRect>& out)
{
    if (item.drawable == nullptr || item.drawable->kind != engine::Drawable::Kind::Sprite) {
        return;
    }
    const PixelRect box = spriteBounds(item, projection);
    const engine::Vec2 half = item.drawable->halfExtents();
    const float hx = std::fabs(half.x * item.scale.x);
    const float hy = std::fabs(half.y * item.scale.y);
    const double rad = engine::radians(item.rotation);
    const double c = std::fabs(std::cos(rad));
    const double s = std::fabs(std::sin(rad));
    // How many times the sprite's own area the box round it is.
    const double ratio = (c * hx + s * hy) * (s * hx + c * hy) / (static_cast<double>(hx) * hy);
    if (!(ratio >= 2.0) || !std::isfinite(ratio) || !std::isfinite(item.position.x) ||
        !std::isfinite(item.position.y)) {
        out.push_back(box);
        return;
    }
    // Pieces along the long axis, each turned as the sprite is: together they
    // tile its whole local box, so they hold every pixel the box did.
    const int k = std::clamp(static_cast<int>(ratio), 2, 8);
    const bool alongX = hx >= hy;
    const float len = alongX ? hx : hy;
    const float piece = len / static_cast<float>(k);
    const engine::Vec2 pieceHalf = alongX ? engine::Vec2{piece, hy} : engine::Vec2{hx, piece};
    const auto cr = static_cast<float>(std::cos(rad));
    const auto sr = static_cast<float>(std::sin(rad));
    for (int i = 0; i < k; ++i) {
        const float t = -len + piece * static_cast<float>(2 * i + 1);
        const engine::Vec2 local = alongX ? engine::Vec2{t, 0.0f} : engine::Vec2{0.0f, t};
        const engine::Vec2 at{item.position.x + local.x * cr - local.y * sr,
                              item.position.y + local.x * sr + local.y * cr};
        out.push_back(turnedBox(at, pieceHalf, item.rotation, projection, padFor(*item.drawable, projection)));
    }
}

DirtyRegion::DirtyRegion(Gathering gathering)
    : gathering_{std::clamp<std::size_t>(gathering.maxRects, 1, kMaxRects), std::max(1LL, gathering.foldShare)}
{
}

void DirtyRegion::add(PixelRect r)
{
    r = intersect(r, output_);
    if (r.empty()) {
        return;
    }
    // Fold the new box into any rectangle that a merge would grow by little,
    // and keep folding; then merge the cheapest pairs while there are too
    // many. Overlaps may stay: a thin slanted streak's pieces overlap at
    // their corners, and merging them would bring back the empty box.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            const PixelRect& q = rects_[i];
            if (q.x0 <= r.x0 && q.y0 <= r.y0 && q.x1 >= r.x1 && q.y1 >= r.y1) {
                return; // already repainted
            }
            // Far apart: a merge would mostly add empty pixels (cheap to tell,
            // and most pairs are like that).
            constexpr int kNear = 8;
            if (q.x0 > r.x1 + kNear || r.x0 > q.x1 + kNear || q.y0 > r.y1 + kNear || r.y0 > q.y1 + kNear) {
                continue;
            }
            if (keptWaste(q, r) <= std::min(q.area(), r.area()) / gathering_.foldShare || intersect(q, r) == q) {
                r = unite(r, rects_[i]);
                eraseRect(i);
                merged = true;
                break;
            }
        }
    }
    pushRect(r);
    while (rects_.size() > gathering_.maxRects) {
        std::size_t bi = 0;
        std::size_t bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                const long long w = pairWaste_[slot_[i] * kStride + slot_[j]];
                if (w < best) {
                    best = w;
                    bi = i;
                    bj = j;
                }
            }
        }
        const PixelRect u = unite(rects_[bi], rects_[bj]);
        eraseRect(bj);
        eraseRect(bi);
        add(u); // it may now swallow another
    }
}

void DirtyRegion::pushRect(const PixelRect& r)
{
    std::size_t free = 0;
    while (slotUsed_[free]) {
        ++free;
    }
    for (std::size_t k = 0; k < rects_.size(); ++k) {
        const long long w = keptWaste(rects_[k], r);
        pairWaste_[slot_[k] * kStride + free] = w;
        pairWaste_[free * kStride + slot_[k]] = w;
    }
    rects_.push_back(r);
    slot_.push_back(free);
    slotUsed_[free] = true;
}

void DirtyRegion::eraseRect(std::size_t i)
{
    slotUsed_[slot_[i]] = false;
    slot_.erase(slot_.begin() + static_cast<std::ptrdiff_t>(i));
    rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
}

void DirtyRegion::clearRects()
{
    rects_.clear();
    slot_.clear();
    slotUsed_.fill(false);
}

void DirtyRegion::keepFootprint(const engine::DrawItem& item, const PixelRect& box)
{
    pieceStart_.push_back(pieces_.size());
    if (item.drawable != nullptr && item.drawable->kind == engine::Drawable::Kind::Sprite) {
        spriteFootprint(item, projection_, pieces_);
    } else {
        pieces_.push_back(box);
    }
}

void DirtyRegion::addPieces(const std::vector<PixelRect>& pieces, const std::vector<std::size_t>& start, std::size_t i)
{
    for (std::size_t k = start[i]; k < start[i + 1]; ++k) {
        add(pieces[k]);
    }
}

void DirtyRegion::addMoved(std::size_t i)
{
    // An item that moved a little: each piece where it was and the same
    // piece where it is now mostly overlap, so they go in as one.
    const std::size_t n = lastStart_[i + 1] - lastStart_[i];
    if (n != pieceStart_[i + 1] - pieceStart_[i]) {
        addPieces(lastPieces_, lastStart_, i);
        addPieces(pieces_, pieceStart_, i);
        return;
    }
    for (std::size_t k = 0; k < n; ++k) {
        const PixelRect& a = lastPieces_[lastStart_[i] + k];
        const PixelRect& b = pieces_[pieceStart_[i] + k];
        if (waste(a, b) <= std::min(a.area(), b.area()) / 4) {
            add(unite(a, b));
        } else {
            add(a);
            add(b);
        }
    }
}

const std::vector<PixelRect>& DirtyRegion::update(const engine::DrawList& list, const Projection& projection,
                                                  const Bounds& bounds)
{
    clearRects();
    output_ = outputRect(projection);
    const bool sameView = valid_ && sameProjection(projection, projection_);
    projection_ = projection;
    pieces_.clear();
    pieceStart_.clear();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const PixelRect box = bounds(list[i]);
        // An item that looks as it did under the same view covers what it
        // covered: most of a frame's items, whose pieces cost a turn each.
        if (sameView && i < last_.size() && i + 1 < lastStart_.size() && engine::sameItem(last_[i], list[i])) {
            pieceStart_.push_back(pieces_.size());
            pieces_.insert(pieces_.end(), lastPieces_.begin() + static_cast<std::ptrdiff_t>(lastStart_[i]),
                           lastPieces_.begin() + static_cast<std::ptrdiff_t>(lastStart_[i + 1]));
        } else {
            keepFootprint(list[i], box);
        }
    }
    pieceStart_.push_back(pieces_.size());
    if (!sameView) {
        if (!output_.empty()) {
            pushRect(output_);
        }
    } else {
        const std::size_t n = list.size();
        const std::size_t m = last_.size();
        std::size_t head = 0;
        while (head < n && head < m && engine::sameItem(last_[head], list[head])) {
            ++head;
        }
        std::size_t tail = 0;
        while (tail < n - head && tail < m - head && engine::sameItem(last_[m - 1 - tail], list[n - 1 - tail])) {
            ++tail;
        }
        if (n == m) {
            // Same count: an item that looks as it did paints the same pixels.
            for (std::size_t i = head; i < n - tail; ++i) {
                if (!engine::sameItem(last_[i], list[i])) {
                    addMoved(i);
                }
            }
        } else {
            for (std::size_t i = head; i < m - tail; ++i) {
                addPieces(lastPieces_, lastStart_, i);
            }
            for (std::size_t i = head; i < n - tail; ++i) {
                addPieces(pieces_, pieceStart_, i);
            }
        }
    }
    valid_ = true;
    engine::keepDrawing(list, last_);
    lastPieces_.swap(pieces_);
    lastStart_.swap(pieceStart_);
    return rects_;
}

long long DirtyRegion::dirtyPixels() const
{
    long long n = 0;
    for (const PixelRect& r : rects_) {
        n += r.area();
    }
    return n;
}

} // namespace platform
