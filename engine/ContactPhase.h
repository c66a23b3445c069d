// Trigger contacts between the switched-on shapes of a scene. Each step finds
// the pairs that touch now (sort-and-sweep along y, then an exact test) and
// returns those that did not touch at the last step. A shape that moved more
// than half its smallest extent since the last step is tested along its path,
// so a fast ball cannot pass through a thin block between two ticks.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/Math.h"

namespace engine {

class Object;

class ContactPhase {
public:
    using Pair = std::pair<Object*, Object*>;

    // `objects` in creation order; the returned pairs (new contacts) are in a
    // stable order and valid until the next call.
    const std::vector<Pair>& step(const std::vector<Object*>& objects);
    void clear()
    {
        touching_.clear();
        sweepOrder_.clear();
        lastCount_ = 0;
        lastFinite_ = false;
    }
    std::size_t touchingCount() const { return touching_.size(); }

    struct Proxy {
        Object* object = nullptr;
        std::uint32_t id = 0; // the object's, for pair keys without a trip to it
        int slot = -1;        // the object's place in the last step's y order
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
        bool still = false;
        bool steady = false; // still, and its bounds as at the last step
    };
    // Exact overlap of two proxies placed at `a` and `b`.
    static bool overlap(const Proxy& pa, Vec2 a, const Proxy& pb, Vec2 b);

private:
    // The sweep's view of a proxy, in y order: its x bounds beside the key,
    // so most pairs are turned down without a trip to the proxy.
    struct SortKey {
        float minY;
        float minX;
        float maxX;
        std::uint32_t index;
    };
    std::vector<Proxy> proxies_;
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    void sortAlongY(bool sameSet);
    void gatherBySlot();
    // Insertion sort of sorted_ by minY (std::stable_sort past a budget);
    // true when nothing moved.
    bool repairOrder();
    // Past this many unsteady proxies the full sweep is cheaper.
    static constexpr std::size_t kFewUnsteady = 8;
    void sweepUnsteady(bool recall);
    void updateTouching();
    [[gnu::noinline]] void testPair(std::size_t i, std::size_t j, bool recall);

    std::vector<SortKey> sorted_;
    std::vector<std::uint32_t> slots_; // last step's sorted order -> proxy index
    std::size_t lastCount_ = 0;
    std::uint32_t stepCount_ = 0;
    bool lastFinite_ = false; // every bound of the last step was finite
    std::vector<std::pair<std::uint64_t, std::pair<std::size_t, std::size_t>>> candidates_;
    std::vector<std::uint64_t> touching_; // sorted pair keys of the last step
    std::vector<std::uint64_t> now_;
    std::vector<std::uint64_t> sweepOrder_; // the last step's keys in sweep order
    std::vector<Pair> began_;
};

} // namespace engine
