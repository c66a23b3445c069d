#include "engine/ContactPhase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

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
float reachAlong(Vec2 half, Vec2 axisX, Vec2 axisY, Vec2 axis)
{
    return half.x * std::fabs(dot(axisX, axis)) + half.y * std::fabs(dot(axisY, axis));
}
float boxReach(const ContactPhase::Proxy& p, Vec2 axis)
{
    return reachAlong(p.half, p.axisX, p.axisY, axis);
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

// Bit for bit, as Object::sameBits, but field by field on the values: `a`
// has just been put together from its parts, and a wide load over it in
// memory would wait for their stores.
bool sameWorld(const Object::World& a, const Object::World& b)
{
    // memcpy, not std::bit_cast: the web build's standard library has none.
    auto bits = [](float v) {
        std::uint32_t u = 0;
        std::memcpy(&u, &v, sizeof u);
        return u;
    };
    auto differ = [&bits](float x, float y) { return bits(x) ^ bits(y); };
    return (differ(a.position.x, b.position.x) | differ(a.position.y, b.position.y) |
            differ(a.position.z, b.position.z) | differ(a.scale.x, b.scale.x) | differ(a.scale.y, b.scale.y) |
            differ(a.rotation, b.rotation)) == 0;
}

} // namespace

ContactPhase::ContactPhase() : index_(&Object::touchSlot_)
{
}

bool ContactPhase::touches(const Object& a, const Object* b)
{
    return std::find(a.touching_.begin(), a.touching_.end(), b) != a.touching_.end();
}

void ContactPhase::unlink(Object& a, Object* b)
{
    a.touching_.erase(std::find(a.touching_.begin(), a.touching_.end(), b));
}

void ContactPhase::clear()
{
    for (Proxy& p : proxies_) {
        p.object->proxyIndex_ = -1;
        p.object->touching_.clear();
    }
    proxies_.clear();
    index_.clear();
    unsteady_.clear();
    swept_.clear();
    touchingCount_ = 0;
}

void ContactPhase::dropProxy(Object& o)
{
    for (Object* other : o.touching_) {
        unlink(*other, &o);
        --touchingCount_;
    }
    o.touching_.clear();
    index_.erase(o);
    const auto i = static_cast<std::size_t>(o.proxyIndex_);
    if (i + 1 != proxies_.size()) {
        proxies_[i] = proxies_.back();
        proxies_[i].object->proxyIndex_ = static_cast<int>(i);
    }
    proxies_.pop_back();
    o.proxyIndex_ = -1;
}

void ContactPhase::forget(Object& o)
{
    if (o.proxyIndex_ >= 0) {
        dropProxy(o);
    }
    unsteady_.erase(std::remove(unsteady_.begin(), unsteady_.end(), &o), unsteady_.end());
    swept_.erase(std::remove(swept_.begin(), swept_.end(), &o), swept_.end());
}

// The proxy of a changed object, placed as the sweep has always placed it.
// A shape placed from the same world transform and shape (bit for bit) as
// last time is where it was, without the arithmetic again.
// A shape moved or changed since it was last placed: its centre, axes,
// extents and sweep worked out again and kept for the next step.
// In line: a tick where every shape turns measures each of them.
[[gnu::always_inline]] inline void ContactPhase::measure(Object& o, Proxy& p, const Object::World& w)
{
    const TriggerShape& s = o.shape_;
    Object::Placed& placed = o.placed_;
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
    // Worked out in locals and stored from them: a field read back just
    // after its parts were stored waits for those stores.
    const Vec2 center{pos.x + off.x, pos.y + off.y};
    const Vec2 previous = o.hasLastPos_ ? o.lastPos_ : center;
    o.lastPos_ = center;
    o.hasLastPos_ = true;
    const bool circle = s.kind == TriggerShape::Kind::Circle;
    float radius = 0.0f;
    Vec2 axisX{1.0f, 0.0f};
    Vec2 axisY{0.0f, 1.0f};
    Vec2 half;
    float reach = 0.0f;
    float reachX = 0.0f;
    float smallest = 0.0f;
    if (circle) {
        radius = s.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
        reach = radius;
        reachX = radius;
        smallest = 2.0f * radius;
    } else {
        axisX = {c, sn};
        axisY = {-sn, c};
        half = {std::fabs(s.size.x * scale.x) * 0.5f, std::fabs(s.size.y * scale.y) * 0.5f};
        reach = reachAlong(half, axisX, axisY, {0.0f, 1.0f});
        reachX = reachAlong(half, axisX, axisY, {1.0f, 0.0f});
        smallest = 2.0f * std::min(half.x, half.y);
    }
    p.center = center;
    p.previous = previous;
    p.circle = circle;
    p.radius = radius;
    p.axisX = axisX;
    p.axisY = axisY;
    p.half = half;
    const Vec2 moved = sub(center, previous);
    const float dist2 = dot(moved, moved);
    const float step = 0.5f * smallest;
    if (dist2 > step * step && step > 0.0f) {
        p.samples = std::min(kMaxSamples, static_cast<int>(std::ceil(std::sqrt(dist2) / step)));
    }
    placed.world = w;
    placed.shape = s;
    placed.reachY = reach;
    placed.reachX = reachX;
}

ContactPhase::Proxy* ContactPhase::place(Object& o)
{
    const Object::World w = o.world();
    if (!o.hasShape() || !o.shapeOn_) {
        if (o.proxyIndex_ >= 0) {
            dropProxy(o);
        }
        return nullptr;
    }
    const bool was = o.proxyIndex_ >= 0;
    if (!was) {
        o.proxyIndex_ = static_cast<int>(proxies_.size());
        proxies_.emplace_back();
    }
    Proxy& p = proxies_[static_cast<std::size_t>(o.proxyIndex_)];
    p.object = &o;
    p.id = o.id();
    p.reset = o.shapeReset_;
    o.shapeReset_ = false;
    p.samples = 0;
    const TriggerShape& s = o.shape_;
    Object::Placed& placed = o.placed_;
    const bool same = o.hasLastPos_ && sameWorld(w, placed.world) && Object::sameBits(s, placed.shape);
    if (same && was) {
        // Its proxy holds that placing: the axes and extents stand.
        p.center = o.lastPos_;
        p.previous = p.center;
    } else {
        // A new proxy placed from the same as last time is measured again,
        // to the same bits, and has not moved.
        measure(o, p, w);
    }
    p.minY = std::min(p.center.y, p.previous.y) - placed.reachY;
    p.maxY = std::max(p.center.y, p.previous.y) + placed.reachY;
    p.minX = std::min(p.center.x, p.previous.x) - placed.reachX;
    p.maxX = std::max(p.center.x, p.previous.x) + placed.reachX;
    const bool bounded =
        std::isfinite(p.minY) && std::isfinite(p.maxY) && std::isfinite(p.minX) && std::isfinite(p.maxX);
    // Still: placed as at the last step, which tested it at one place.
    p.still = same && was && o.settled_;
    o.settled_ = p.samples == 0 && bounded;
    // A shape somewhere not finite touches nothing: it stays out of the
    // index, where it would meet everything or hide what lies beyond it.
    if (bounded) {
        index_.place(o, p.minY, p.maxY, p.minX, p.maxX);
    } else {
        index_.erase(o);
    }
    if (!p.still) {
        unsteady_.push_back(&o);
    }
    if (p.samples > 0) {
        swept_.push_back(&o);
    }
    return &p;
}

// The exact test of a pair whose bounds meet, one of them unsteady; a pair
// that touches goes into `hits_`, marked fresh when it did not touch at the
// last step (or a shape of it was switched on again since).
void ContactPhase::testPair(const Proxy& a, const Proxy& b)
{
    const int samples = std::max(a.samples, b.samples);
    bool hit = false;
    if (samples == 0) {
        hit = overlap(a, a.center, b, b.center);
    } else {
        for (int k = 1; k <= samples && !hit; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(samples);
            hit = overlap(a, lerp(a.previous, a.center, t), b, lerp(b.previous, b.center, t));
        }
    }
    if (hit) {
        const bool fresh = a.reset || b.reset || !touches(*a.object, b.object);
        Object* first = a.id < b.id ? a.object : b.object;
        Object* second = a.id < b.id ? b.object : a.object;
        hits_.push_back({key(a.id, b.id), first, second, fresh});
    }
}

// Each unsteady proxy against what the index finds near it. A pair of two
// unsteady ones is tested once, from the one with the lower id.
void ContactPhase::queryUnsteady()
{
    for (Object* u : unsteady_) {
        if (!index_.contains(*u)) {
            continue;
        }
        const Proxy& a = proxies_[static_cast<std::size_t>(u->proxyIndex_)];
        index_.query(a.minY, a.maxY, [&](const YIndex::Entry& e) {
            if (e.object == u || e.minY > a.maxY || a.minY > e.maxY || e.minX > a.maxX || a.minX > e.maxX) {
                return;
            }
            const Proxy& b = proxies_[static_cast<std::size_t>(e.object->proxyIndex_)];
            if (b.still || a.id < b.id) {
                testPair(a, b);
            }
        });
    }
}

// Sort-and-sweep over the whole index, for a step in which many shapes
// changed: every pair whose bounds meet and that has an unsteady shape.
void ContactPhase::sweepAll()
{
    const std::vector<YIndex::Entry>& sorted = index_.sorted();
    const std::size_t n = sorted.size();
    for (std::size_t i = 0; i < n; ++i) {
        const YIndex::Entry& ea = sorted[i];
        for (std::size_t j = i + 1; j < n && sorted[j].minY <= ea.maxY; ++j) {
            const YIndex::Entry& eb = sorted[j];
            if (eb.minX > ea.maxX || ea.minX > eb.maxX) {
                continue;
            }
            // Only for a pair whose bounds meet: most entries meet none,
            // and their objects need not be visited.
            const Proxy& a = proxies_[static_cast<std::size_t>(ea.object->proxyIndex_)];
            const Proxy& b = proxies_[static_cast<std::size_t>(eb.object->proxyIndex_)];
            if (!a.still || !b.still) {
                testPair(a, b);
            }
        }
    }
    // The tall ones kept aside meet everything their bounds reach.
    const std::vector<YIndex::Entry>& aside = index_.aside();
    for (const YIndex::Entry& t : aside) {
        const Proxy& a = proxies_[static_cast<std::size_t>(t.object->proxyIndex_)];
        index_.query(a.minY, a.maxY, [&](const YIndex::Entry& e) {
            if (e.object == t.object || e.minY > a.maxY || a.minY > e.maxY || e.minX > a.maxX || a.minX > e.maxX) {
                return;
            }
            const Proxy& b = proxies_[static_cast<std::size_t>(e.object->proxyIndex_)];
            const bool bothAside = e.object->touchSlot_ < -1;
            if ((!a.still || !b.still) && (!bothAside || a.id < b.id)) {
                testPair(a, b);
            }
        });
    }
}

const std::vector<ContactPhase::Pair>& ContactPhase::step(std::span<Object* const> changed)
{
    ++stepCount_;
    began_.clear();
    hits_.clear();
    // The last step's unsteady proxies stand still now, unless changed again.
    for (Object* o : unsteady_) {
        proxies_[static_cast<std::size_t>(o->proxyIndex_)].still = true;
    }
    unsteady_.clear();
    // A proxy swept along its path at the last step is tested at its one
    // place once more, as the sweep of every shape did.
    sweptBefore_.swap(swept_);
    swept_.clear();
    resets_.clear();
    auto take = [this](Object* o) {
        if (o->touchMark_ == stepCount_) {
            return;
        }
        o->touchMark_ = stepCount_;
        if (const Proxy* p = place(*o); p != nullptr && p->reset) {
            resets_.push_back(o);
        }
    };
    for (Object* o : sweptBefore_) {
        take(o);
    }
    for (Object* o : changed) {
        take(o);
    }
    const bool resets = !resets_.empty();
    index_.settle();
    if (unsteady_.empty() && !resets) {
        return began_;
    }

    if (unsteady_.size() * kSweepShare > proxies_.size()) {
        sweepAll();
    } else {
        queryUnsteady();
    }
    std::sort(hits_.begin(), hits_.end());

    // The pairs of unsteady proxies that touch no more go; those that begin
    // to touch come.
    for (Object* u : unsteady_) {
        const std::uint32_t id = u->id();
        for (std::size_t k = 0; k < u->touching_.size();) {
            Object* other = u->touching_[k];
            const Hit probe{key(id, other->id()), nullptr, nullptr, false};
            if (std::binary_search(hits_.begin(), hits_.end(), probe)) {
                ++k;
                continue;
            }
            unlink(*other, u);
            u->touching_.erase(u->touching_.begin() + static_cast<std::ptrdiff_t>(k));
            --touchingCount_;
        }
    }
    std::vector<Hit>& fresh = hits_;
    std::size_t kept = 0;
    for (const Hit& h : hits_) {
        if (!touches(*h.a, h.b)) {
            h.a->touching_.push_back(h.b);
            h.b->touching_.push_back(h.a);
            ++touchingCount_;
        }
        if (h.fresh) {
            fresh[kept++] = h;
        }
    }
    fresh.resize(kept);
    // A still shape switched off and on again touches what it touched, and
    // each such contact is new.
    if (resets) {
        for (Object* o : resets_) {
            const Proxy& p = proxies_[static_cast<std::size_t>(o->proxyIndex_)];
            if (!p.still) {
                continue;
            }
            for (Object* other : o->touching_) {
                if (proxies_[static_cast<std::size_t>(other->proxyIndex_)].still) {
                    Object* first = o->id() < other->id() ? o : other;
                    Object* second = o->id() < other->id() ? other : o;
                    fresh.push_back({key(o->id(), other->id()), first, second, true});
                }
            }
        }
        std::sort(fresh.begin(), fresh.end());
        fresh.erase(std::unique(fresh.begin(), fresh.end(), [](const Hit& x, const Hit& y) { return x.key == y.key; }),
                    fresh.end());
        for (Object* o : resets_) {
            proxies_[static_cast<std::size_t>(o->proxyIndex_)].reset = false;
        }
    }
    // In the order of the pair's ids, so a run is repeatable.
    for (const Hit& h : fresh) {
        began_.push_back({h.a, h.b});
    }
    return began_;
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

} // namespace engine
