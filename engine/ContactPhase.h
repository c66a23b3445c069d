// Trigger contacts between the switched-on shapes of a scene. Each step finds
// the pairs that touch now and returns those that did not touch at the last
// step. Only the shapes that changed are tested again, against those near
// them in an index sorted along y (then an exact test); a pair of shapes
// that stand as they did keeps what its last test found. A shape that moved
// more than half its smallest extent since the last step is tested along its
// path, so a fast ball cannot pass through a thin block between two ticks.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/Math.h"
#include "engine/YIndex.h"

namespace engine {

class Object;

class ContactPhase {
public:
    using Pair = std::pair<Object*, Object*>;

    ContactPhase();
    ContactPhase(const ContactPhase&) = delete;
    ContactPhase& operator=(const ContactPhase&) = delete;

    // `changed`: the objects whose transform, shape or shape switch changed
    // since the last step, and the new ones (the runtime's queue); every
    // other shape stands as it did. The returned pairs (new contacts) are in
    // the order of the objects' ids and valid until the next call.
    const std::vector<Pair>& step(std::span<Object* const> changed);
    // `o` leaves the scene: its shape and its pairs go.
    void forget(Object& o);
    void clear();
    std::size_t touchingCount() const { return touchingCount_; }
    // The shapes switched on as the last step placed them.
    std::size_t shapeCount() const { return proxies_.size(); }

    struct Proxy {
        Object* object = nullptr;
        std::uint32_t id = 0; // the object's, for pair keys without a trip to it
        bool circle = false;
        Vec2 center;            // now
        Vec2 previous;          // at the last step
        Vec2 axisX{1.0f, 0.0f}; // box axes (unit)
        Vec2 axisY{0.0f, 1.0f};
        Vec2 half;                                                // box half extents
        float radius = 0.0f;                                      // circle radius
        int samples = 0;                                          // sweep samples: 0 tests only the current place
        float minY = 0.0f, maxY = 0.0f, minX = 0.0f, maxX = 0.0f; // swept bounds
        bool reset = false;
        // Placed exactly as at the last step, which tested it at one place:
        // a pair of still proxies touches now if and only if it did then.
        bool still = true;
    };
    // Exact overlap of two proxies placed at `a` and `b`.
    static bool overlap(const Proxy& pa, Vec2 a, const Proxy& pb, Vec2 b);

private:
    // Places the proxy of a changed object again; nullptr when it has none.
    Proxy* place(Object& o);
    void measure(Object& o, Proxy& p, const Object::World& w);
    void dropProxy(Object& o);
    // Past this share of unsteady proxies one sweep of the whole index is
    // cheaper than a query for each.
    static constexpr std::size_t kSweepShare = 4;
    void queryUnsteady();
    void sweepAll();
    void testPair(const Proxy& a, const Proxy& b);
    static bool touches(const Object& a, const Object* b);
    static void unlink(Object& a, Object* b);

    std::vector<Proxy> proxies_; // by Object::proxyIndex_
    YIndex index_;               // the proxies with finite bounds
    std::uint32_t stepCount_ = 0;
    std::vector<Object*> unsteady_; // this step's proxies that are not still
    std::vector<Object*> swept_;    // tested along a path: tested at one place next step
    std::vector<Object*> sweptBefore_;
    std::vector<Object*> resets_; // placed this step, switched on again since the last
    struct Hit {
        std::uint64_t key;
        Object* a;
        Object* b;
        bool fresh;
        bool operator<(const Hit& o) const { return key < o.key; }
    };
    std::vector<Hit> hits_;
    std::size_t touchingCount_ = 0;
    std::vector<Pair> began_;
};

} // namespace engine
