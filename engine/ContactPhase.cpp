#include "engine/ContactPhase.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"

namespace engine {

namespace {

// A teleport (a scene moving an object by hand) is not a flight; capping the
// samples keeps one long jump from costing a long loop.
constexpr int kMaxSamples = 64;

float dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}
Vec2 sub(Vec2 a, Vec2 b)
{
    return {a.x - b.x, a.y - b.y};
}
Vec2 lerp(Vec2 a, Vec2 b, float t)
{
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

std::uint64_t key(std::uint32_t a, std::uint32_t b)
{
    std::uint64_t x = a;
    std::uint64_t y = b;
    if (x > y) {
        std::swap(x, y);
    }
    return (x << 32) | y;
}

// Half the projection of a box onto an axis.
float boxReach(const ContactPhase::Proxy& p, Vec2 axis)
{
    return p.half.x * std::fabs(dot(p.axisX, axis)) + p.half.y * std::fabs(dot(p.axisY, axis));
}

bool boxBox(const ContactPhase::Proxy& a, Vec2 ca, const ContactPhase::Proxy& b, Vec2 cb)
{
    const Vec2 d = sub(cb, ca);
    for (Vec2 axis : {a.axisX, a.axisY, b.axisX, b.axisY}) {
        if (std::fabs(dot(d, axis)) >= boxReach(a, axis) + boxReach(b, axis)) {
            return false;
        }
    }
    return true;
}

bool boxCircle(const ContactPhase::Proxy& box, Vec2 cb, Vec2 cc, float r)
{
    const Vec2 d = sub(cc, cb);
    const float lx = std::clamp(dot(d, box.axisX), -box.half.x, box.half.x);
    const float ly = std::clamp(dot(d, box.axisY), -box.half.y, box.half.y);
    const Vec2 nearest{cb.x + box.axisX.x * lx + box.axisY.x * ly, cb.y + box.axisX.y * lx + box.axisY.y * ly};
    const Vec2 gap = sub(cc, nearest);
    return dot(gap, gap) < r * r;
}

} // namespace

// Sort-and-sweep along y. Shapes barely move between ticks, so the last
// order, repaired by insertion sort, is almost always right already: linear
// time instead of a full sort. A scene load or a big shuffle falls back to
// std::sort. The same shapes as at the last step start from the last order
// as it stands, which is what the slots would rebuild.
void ContactPhase::sortAlongY(bool sameSet)
{
    if (sameSet) {
        for (SortKey& key : sorted_) {
            const Proxy& p = proxies_[key.index];
            key.minY = p.minY;
            key.minX = p.minX;
            key.maxX = p.maxX;
        }
        if (repairOrder()) {
            return;
        }
    } else {
        gatherBySlot();
        repairOrder();
    }
    for (std::size_t r = 0; r < sorted_.size(); ++r) {
        proxies_[sorted_[r].index].object->sweepSlot_ = static_cast<int>(r);
    }
    lastCount_ = sorted_.size();
}

void ContactPhase::gatherBySlot()
{
    slots_.assign(lastCount_, kNoSlot);
    sorted_.clear();
    std::size_t fresh = 0;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        const int slot = proxies_[i].slot;
        if (slot >= 0 && static_cast<std::size_t>(slot) < lastCount_ && slots_[slot] == kNoSlot) {
            slots_[slot] = static_cast<std::uint32_t>(i);
        } else {
            ++fresh;
        }
    }
    for (std::uint32_t i : slots_) {
        if (i != kNoSlot) {
            const Proxy& p = proxies_[i];
            sorted_.push_back({p.minY, p.minX, p.maxX, i});
        }
    }
    if (fresh > 0) {
        for (std::size_t i = 0; i < proxies_.size(); ++i) {
            const int slot = proxies_[i].slot;
            if (slot < 0 || static_cast<std::size_t>(slot) >= lastCount_ || slots_[slot] != i) {
                const Proxy& p = proxies_[i];
                sorted_.push_back({p.minY, p.minX, p.maxX, static_cast<std::uint32_t>(i)});
            }
        }
    }
}

bool ContactPhase::repairOrder()
{
    auto less = [](const SortKey& a, const SortKey& b) { return a.minY < b.minY; };
    std::size_t budget = 4 * sorted_.size() + 64;
    bool sorted = true;
    bool kept = true;
    for (std::size_t k = 1; k < sorted_.size() && sorted; ++k) {
        const SortKey key = sorted_[k];
        std::size_t j = k;
        for (; j > 0 && less(key, sorted_[j - 1]); --j) {
            sorted_[j] = sorted_[j - 1];
            kept = false;
            if (--budget == 0) {
                sorted = false;
                break;
            }
        }
        sorted_[j] = key;
    }
    if (!sorted) {
        std::stable_sort(sorted_.begin(), sorted_.end(), less);
    }
    return kept;
}

// The exact test of a pair whose bounds meet, `a` before `b` in y order; a
// pair that touches goes into `now_`, and a new one among the candidates.
// Out of line: the sweeps call it from three places.
void ContactPhase::testPair(std::size_t i, std::size_t j, bool recall)
{
    const Proxy& a = proxies_[i];
    const Proxy& b = proxies_[j];
    const int samples = std::max(a.samples, b.samples);
    bool hit = false;
    bool known = false; // the pair touched at the last step
    if (recall && a.still && b.still) {
        known = std::binary_search(touching_.begin(), touching_.end(), key(a.id, b.id));
        hit = known;
    } else if (samples == 0) {
        hit = overlap(a, a.center, b, b.center);
    } else {
        for (int k = 1; k <= samples && !hit; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(samples);
            hit = overlap(a, lerp(a.previous, a.center, t), b, lerp(b.previous, b.center, t));
        }
    }
    if (hit) {
        const std::uint64_t k = key(a.id, b.id);
        now_.push_back(k);
        const bool fresh = a.reset || b.reset || (!known && !std::binary_search(touching_.begin(), touching_.end(), k));
        if (fresh) {
            candidates_.push_back({k, {i, j}});
        }
    }
}

// The same shapes as at the last step, all but a few of them steady (still,
// with the same bounds as then). A pair of steady proxies has the same
// bounds and the same order along y as at the last step, so the sweep would
// meet it as it did then, and as both are still it touches now if and only
// if it did then: such pairs are kept from the last step's set untested. The
// pairs of the few others are met as the sweep would meet them: after one
// in y order as far as its bounds reach, and before it wherever a steady
// one's bounds reach it (the pair of two unsteady ones from the first). The
// kept pairs come first, sorted, then the others as they are met, so the
// order repeats from step to step while nothing changes.
void ContactPhase::sweepUnsteady(bool recall)
{
    std::uint32_t ids[kFewUnsteady];
    std::size_t few = 0;
    for (const Proxy& p : proxies_) {
        if (!p.steady) {
            ids[few++] = p.id;
        }
    }
    now_.clear();
    for (std::uint64_t k : touching_) {
        bool unsteady = false;
        for (std::size_t u = 0; u < few; ++u) {
            unsteady =
                unsteady || ids[u] == static_cast<std::uint32_t>(k >> 32) || ids[u] == static_cast<std::uint32_t>(k);
        }
        if (!unsteady) {
            now_.push_back(k);
        }
    }
    for (std::size_t r = 0; r < sorted_.size(); ++r) {
        const std::size_t i = sorted_[r].index;
        const Proxy& m = proxies_[i];
        if (m.steady) {
            continue;
        }
        for (std::size_t sj = r + 1; sj < sorted_.size() && sorted_[sj].minY <= m.maxY; ++sj) {
            const SortKey& kb = sorted_[sj];
            if (kb.minX <= m.maxX && m.minX <= kb.maxX) {
                testPair(i, kb.index, recall);
            }
        }
        const float minY = sorted_[r].minY;
        for (std::size_t sa = 0; sa < r; ++sa) {
            const Proxy& a = proxies_[sorted_[sa].index];
            if (a.steady && minY <= a.maxY && a.minX <= m.maxX && m.minX <= a.maxX) {
                testPair(sorted_[sa].index, i, recall);
            }
        }
    }
    updateTouching();
}

// `now_` holds the pairs that touch, in the order the sweep met them. The
// sweep meets them in the same order tick after tick while nothing passes
// another along y: the same keys in the same order then sort to the last
// step's set, so the sort is skipped.
void ContactPhase::updateTouching()
{
    if (now_ != sweepOrder_) {
        sweepOrder_ = now_;
        std::sort(now_.begin(), now_.end());
        touching_.swap(now_);
    }
}

bool ContactPhase::overlap(const Proxy& pa, Vec2 a, const Proxy& pb, Vec2 b)
{
    if (pa.circle && pb.circle) {
        const Vec2 d = sub(a, b);
        const float r = pa.radius + pb.radius;
        return dot(d, d) < r * r;
    }
    if (pa.circle) {
        return boxCircle(pb, b, a, pa.radius);
    }
    if (pb.circle) {
        return boxCircle(pa, a, b, pb.radius);
    }
    return boxBox(pa, a, pb, b);
}

const std::vector<ContactPhase::Pair>& ContactPhase::step(const std::vector<Object*>& objects)
{
    // The proxies are rewritten in place, every field, instead of cleared and
    // value-initialised again: in the wasm each fresh Proxy cost a memset call.
    std::size_t count = 0;
    ++stepCount_;
    bool finite = true;
    std::size_t unsteady = 0;
    std::size_t resets = 0;
    // The same shapes, in the same order, as at the last step (ids are never
    // reused): the sort starts from the last order without the slots.
    const std::size_t lastProxies = proxies_.size();
    bool sameSet = lastCount_ == lastProxies && sorted_.size() == lastProxies;
    for (Object* o : objects) {
        if (!o->hasShape() || !o->shapeOn_) {
            continue;
        }
        const TriggerShape& s = o->shape();
        const Object::World w = o->world();
        if (count == proxies_.size()) {
            proxies_.emplace_back();
        }
        Proxy& p = proxies_[count++];
        const bool kept = count <= lastProxies && p.id == o->id() && p.object == o;
        sameSet = sameSet && kept;
        p.reset = o->shapeReset_;
        o->shapeReset_ = false;
        resets += p.reset ? 1 : 0;
        p.slot = o->sweepSlot_;
        Object::Placed& placed = o->placed_;
        // Placed from what it was placed from last time: the same place, and
        // `lastPos_` is its centre.
        const bool same = o->hasLastPos_ && Object::sameBits(w, placed.world) && Object::sameBits(s, placed.shape);
        if (kept && p.still && same) {
            // Still at the last step and placed the same again: every place
            // and bound of the proxy is as it was, and the bounds were finite
            // if the object settled then (it was tested at one place).
            finite = finite && o->settled_;
            p.still = o->contactStep_ + 1 == stepCount_ && o->settled_;
            p.steady = p.still;
            unsteady += p.steady ? 0 : 1;
            o->contactStep_ = stepCount_;
            continue;
        }
        // This proxy's last bounds, while the slot still holds them.
        const float lastMinY = p.minY;
        const float lastMaxY = p.maxY;
        const float lastMinX = p.minX;
        const float lastMaxX = p.maxX;
        p.object = o;
        p.id = o->id();
        p.samples = 0;
        if (same) {
            p.center = o->lastPos_;
            p.previous = p.center;
            p.circle = placed.circle;
            p.radius = placed.radius;
            p.axisX = placed.axisX;
            p.axisY = placed.axisY;
            p.half = placed.half;
        } else {
            const Vec3 pos = w.position;
            const Vec2 scale = w.scale;
            // One sine and cosine per shape: the axes and the offset share them.
            const float rot = w.rotation;
            float c = 1.0f;
            float sn = 0.0f;
            if (rot != 0.0f) {
                // Single precision is plenty for contact axes and twice as fast.
                const float rad = rot * 0.017453292519943295f;
                c = std::cos(rad);
                sn = std::sin(rad);
            }
            const Vec2 so{s.offset.x * scale.x, s.offset.y * scale.y};
            const Vec2 off{so.x * c - so.y * sn, so.x * sn + so.y * c};
            p.center = {pos.x + off.x, pos.y + off.y};
            p.previous = o->hasLastPos_ ? o->lastPos_ : p.center;
            o->lastPos_ = p.center;
            o->hasLastPos_ = true;
            float reach = 0.0f;
            float smallest = 0.0f;
            if (s.kind == TriggerShape::Kind::Circle) {
                p.circle = true;
                p.radius = s.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
                p.axisX = {1.0f, 0.0f};
                p.axisY = {0.0f, 1.0f};
                p.half = {};
                reach = p.radius;
                smallest = 2.0f * p.radius;
            } else {
                p.circle = false;
                p.radius = 0.0f;
                p.axisX = {c, sn};
                p.axisY = {-sn, c};
                p.half = {std::fabs(s.size.x * scale.x) * 0.5f, std::fabs(s.size.y * scale.y) * 0.5f};
                reach = boxReach(p, {0.0f, 1.0f});
                smallest = 2.0f * std::min(p.half.x, p.half.y);
            }
            const Vec2 moved = sub(p.center, p.previous);
            const float dist2 = dot(moved, moved);
            const float step = 0.5f * smallest;
            if (dist2 > step * step && step > 0.0f) {
                p.samples = std::min(kMaxSamples, static_cast<int>(std::ceil(std::sqrt(dist2) / step)));
            }
            placed.world = w;
            placed.shape = s;
            placed.axisX = p.axisX;
            placed.axisY = p.axisY;
            placed.half = p.half;
            placed.radius = p.radius;
            placed.circle = p.circle;
            placed.reachY = reach;
            placed.reachX = p.circle ? p.radius : boxReach(p, {1.0f, 0.0f});
        }
        p.minY = std::min(p.center.y, p.previous.y) - placed.reachY;
        p.maxY = std::max(p.center.y, p.previous.y) + placed.reachY;
        p.minX = std::min(p.center.x, p.previous.x) - placed.reachX;
        p.maxX = std::max(p.center.x, p.previous.x) + placed.reachX;

        const bool bounded =
            std::isfinite(p.minY) && std::isfinite(p.maxY) && std::isfinite(p.minX) && std::isfinite(p.maxX);
        finite = finite && bounded;
        // Still: placed as at the last step, which tested it at one place.
        p.still = same && o->contactStep_ + 1 == stepCount_ && o->settled_;
        o->contactStep_ = stepCount_;
        o->settled_ = p.samples == 0 && bounded;
        p.steady = p.still && Object::sameBits(lastMinY, p.minY) && Object::sameBits(lastMaxY, p.maxY) &&
                   Object::sameBits(lastMinX, p.minX) && Object::sameBits(lastMaxX, p.maxX);
        unsteady += p.steady ? 0 : 1;
    }
    sameSet = sameSet && count == lastProxies;
    proxies_.resize(count); // only ever shrinks here
    // With every bound finite now and at the last step, the sweep below
    // tests every pair whose bounds meet, and a still pair's bounds now lie
    // within its bounds then: its test then, at the same places, is its
    // test now. A non-finite bound can hide pairs from the sweep, so then
    // every pair is tested.
    const bool recall = finite && lastFinite_;
    lastFinite_ = finite;

    sortAlongY(sameSet);

    candidates_.clear();
    if (recall && sameSet && resets == 0 && unsteady <= kFewUnsteady) {
        sweepUnsteady(recall);
    } else {
        now_.clear();
        for (std::size_t si = 0; si < sorted_.size(); ++si) {
            const std::size_t i = sorted_[si].index;
            const Proxy& a = proxies_[i];
            for (std::size_t sj = si + 1; sj < sorted_.size() && sorted_[sj].minY <= a.maxY; ++sj) {
                const SortKey& kb = sorted_[sj];
                if (kb.minX > a.maxX || a.minX > kb.maxX) {
                    continue;
                }
                testPair(i, kb.index, recall);
            }
        }
        updateTouching();
    }

    // Report in creation order of the pair, so a run is repeatable.
    std::sort(candidates_.begin(), candidates_.end());
    began_.clear();
    for (const auto& cand : candidates_) {
        Object* a = proxies_[cand.second.first].object;
        Object* b = proxies_[cand.second.second].object;
        if (a->id() > b->id()) {
            std::swap(a, b);
        }
        began_.push_back({a, b});
    }
    return began_;
}

} // namespace engine
