#include "platform/common/DirtyRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// The fringe reaches past a shape's outline by up to this many fringe
// widths at a sharp star tip; two more pixels cover rounding.
constexpr float kFringeReach = 2.5f;
constexpr float kRoundingPad = 2.0f;

PixelRect whole(const Projection& p)
{
    return {0, 0, static_cast<int>(std::ceil(p.output.x)), static_cast<int>(std::ceil(p.output.y))};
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

} // namespace

PixelRect unite(const PixelRect& a, const PixelRect& b)
{
    if (a.empty()) {
        return b;
    }
    if (b.empty()) {
        return a;
    }
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

PixelRect intersect(const PixelRect& a, const PixelRect& b)
{
    PixelRect r{std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect turnedBox(engine::Vec2 centre, engine::Vec2 half, float degrees, const Projection& projection, float pad)
{
    const double rad = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const auto c = static_cast<float>(std::fabs(std::cos(rad)));
    const auto s = static_cast<float>(std::fabs(std::sin(rad)));
    const engine::Vec2 h{c * std::fabs(half.x) + s * std::fabs(half.y), s * std::fabs(half.x) + c * std::fabs(half.y)};
    const Point a = projection.toPixels({centre.x - h.x, centre.y - h.y});
    const Point b = projection.toPixels({centre.x + h.x, centre.y + h.y});
    const float x0 = std::min(a.x, b.x) - pad;
    const float x1 = std::max(a.x, b.x) + pad;
    const float y0 = std::min(a.y, b.y) - pad;
    const float y1 = std::max(a.y, b.y) + pad;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) {
        return whole(projection);
    }
    // Clamped before the conversion: a box far off screen must not overflow.
    const float lo = -1.0e6f;
    const float hi = 1.0e6f;
    return {static_cast<int>(std::floor(std::clamp(x0, lo, hi))), static_cast<int>(std::floor(std::clamp(y0, lo, hi))),
            static_cast<int>(std::ceil(std::clamp(x1, lo, hi))), static_cast<int>(std::ceil(std::clamp(y1, lo, hi)))};
}

PixelRect spriteBounds(const engine::DrawItem& item, const Projection& projection)
{
    if (item.drawable == nullptr || item.drawable->kind != engine::Drawable::Kind::Sprite) {
        return {};
    }
    const engine::Vec2 half = item.drawable->halfExtents();
    return turnedBox(item.position, {half.x * item.scale.x, half.y * item.scale.y}, item.rotation, projection,
                     kFringeReach * projection.fringe + kRoundingPad);
}

void DirtyRegion::add(PixelRect r)
{
    r = intersect(r, output_);
    if (r.empty()) {
        return;
    }
    // Fold the new box into any rectangle it touches, and keep folding until
    // no two overlap; then merge the cheapest pairs while there are too many.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            if (rects_[i].overlaps(r) || waste(rects_[i], r) <= std::min(rects_[i].area(), r.area()) / 4) {
                r = unite(r, rects_[i]);
                rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    rects_.push_back(r);
    while (rects_.size() > kMaxRects) {
        std::size_t bi = 0;
        std::size_t bj = 1;
        long long best = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < rects_.size(); ++i) {
            for (std::size_t j = i + 1; j < rects_.size(); ++j) {
                const long long w = waste(rects_[i], rects_[j]);
                if (w < best) {
                    best = w;
                    bi = i;
                    bj = j;
                }
            }
        }
        const PixelRect u = unite(rects_[bi], rects_[bj]);
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
        rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bi));
        add(u); // it may now overlap another
    }
}

const std::vector<PixelRect>& DirtyRegion::update(const engine::DrawList& list, const Projection& projection,
                                                  const Bounds& bounds)
{
    rects_.clear();
    output_ = whole(projection);
    boxes_.resize(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        boxes_[i] = bounds(list[i]);
    }
    if (!valid_ || !sameProjection(projection, projection_)) {
        if (!output_.empty()) {
            rects_.push_back(output_);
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
                    add(lastBoxes_[i]);
                    add(boxes_[i]);
                }
            }
        } else {
            for (std::size_t i = head; i < m - tail; ++i) {
                add(lastBoxes_[i]);
            }
            for (std::size_t i = head; i < n - tail; ++i) {
                add(boxes_[i]);
            }
        }
    }
    valid_ = true;
    projection_ = projection;
    last_ = engine::keepDrawing(list);
    lastBoxes_.swap(boxes_);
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
