#include "engine/ContactPhase.h"

#include <algorithm>
#include <cmath>

#include "engine/Object.h"

namespace engine {

namespace {

// A teleport (a scene moving an object by hand) is not a flight; capping the
// samples keeps one long jump from costing a long loop.
constexpr int kMaxSamples = 64;

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
Vec2 sub(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
Vec2 lerp(Vec2 a, Vec2 b, float t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

std::uint64_t key(const Object* a, const Object* b)
{
    std::uint64_t x = a->id();
    std::uint64_t y = b->id();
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
    proxies_.clear();
    for (Object* o : objects) {
        if (!o->hasShape() || !o->shapeOn_) {
            continue;
        }
        const TriggerShape& s = o->shape();
        const Vec3 pos = o->position();
        const Vec2 scale = o->worldScale();
        const float rot = o->worldRotation();
        Proxy p;
        p.object = o;
        const Vec2 off = rotate({s.offset.x * scale.x, s.offset.y * scale.y}, rot);
        p.center = {pos.x + off.x, pos.y + off.y};
        p.previous = o->hasLastPos_ ? o->lastPos_ : p.center;
        o->lastPos_ = p.center;
        o->hasLastPos_ = true;
        p.reset = o->shapeReset_;
        o->shapeReset_ = false;
        float reach = 0.0f;
        float smallest = 0.0f;
        if (s.kind == TriggerShape::Kind::Circle) {
            p.circle = true;
            p.radius = s.radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
            reach = p.radius;
            smallest = 2.0f * p.radius;
        } else {
            p.axisX = rotate({1.0f, 0.0f}, rot);
            p.axisY = rotate({0.0f, 1.0f}, rot);
            p.half = {std::fabs(s.size.x * scale.x) * 0.5f, std::fabs(s.size.y * scale.y) * 0.5f};
            reach = boxReach(p, {0.0f, 1.0f});
            smallest = 2.0f * std::min(p.half.x, p.half.y);
        }
        const Vec2 moved = sub(p.center, p.previous);
        const float dist = std::sqrt(dot(moved, moved));
        const float step = 0.5f * smallest;
        if (dist > step && step > 0.0f) {
            p.samples = std::min(kMaxSamples, static_cast<int>(std::ceil(dist / step)));
        }
        const float reachX = p.circle ? p.radius : boxReach(p, {1.0f, 0.0f});
        p.minY = std::min(p.center.y, p.previous.y) - reach;
        p.maxY = std::max(p.center.y, p.previous.y) + reach;
        p.minX = std::min(p.center.x, p.previous.x) - reachX;
        p.maxX = std::max(p.center.x, p.previous.x) + reachX;
        proxies_.push_back(p);
    }

    std::sort(proxies_.begin(), proxies_.end(), [](const Proxy& a, const Proxy& b) { return a.minY < b.minY; });

    now_.clear();
    std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::size_t>>> candidates;
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& a = proxies_[i];
        for (std::size_t j = i + 1; j < proxies_.size() && proxies_[j].minY <= a.maxY; ++j) {
            const Proxy& b = proxies_[j];
            if (b.minX > a.maxX || a.minX > b.maxX) {
                continue;
            }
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
                const std::uint64_t k = key(a.object, b.object);
                now_.push_back(k);
                const bool fresh = a.reset || b.reset || !std::binary_search(touching_.begin(), touching_.end(), k);
                if (fresh) {
                    candidates.push_back({k, {i, j}});
                }
            }
        }
    }
    std::sort(now_.begin(), now_.end());
    touching_.swap(now_);

    // Report in creation order of the pair, so a run is repeatable.
    std::sort(candidates.begin(), candidates.end());
    began_.clear();
    for (const auto& c : candidates) {
        Object* a = proxies_[c.second.first].object;
        Object* b = proxies_[c.second.second].object;
        if (a->id() > b->id()) {
            std::swap(a, b);
        }
        began_.push_back({a, b});
    }
    return began_;
}

} // namespace engine
