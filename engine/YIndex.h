// Objects by their extent along y, kept sorted by the lower end, so that the
// tick finds what lies in a band of y (the view, a moving shape's reach)
// without walking the scene. Each object keeps its own place in the index
// (a member named at construction), so moving an entry costs only the
// places it passes. An entry taller than kTall, or with a y bound that is
// not finite, is kept aside and met by every query. The x bounds ride along
// for the caller's own tests.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.h"

namespace engine {

class YIndex {
public:
    struct Entry {
        float minY = 0.0f;
        float maxY = 0.0f;
        float minX = 0.0f;
        float maxX = 0.0f;
        Object* object = nullptr;
    };

    explicit YIndex(int Object::*slot) : slot_(slot) {}

    // Puts `o` in the index with these bounds, or moves it there. In line
    // for an entry that keeps its place in the order, as most do.
    void place(Object& o, float minY, float maxY, float minX, float maxX)
    {
        const int slot = o.*slot_;
        if (slot >= 0 && maxY - minY <= reach_) {
            // By pointers: the end needs no division by the entry's size.
            Entry* const at = sorted_.data() + slot;
            if ((slot == 0 || !(minY < at[-1].minY)) &&
                (at + 1 == sorted_.data() + sorted_.size() || !(at[1].minY < minY))) {
                *at = {minY, maxY, minX, maxX, &o};
                return;
            }
        }
        placeSlow(o, minY, maxY, minX, maxX);
    }
    void erase(Object& o);
    bool contains(const Object& o) const { return o.*slot_ != -1; }
    void clear();
    std::size_t size() const { return sorted_.size() + aside_.size() + pending_.size(); }

    // Calls `visit(entry)` for every entry whose y extent may meet [lo, hi]
    // (a few more are possible: the caller tests each exactly).
    template <class Visit> void query(float lo, float hi, Visit&& visit)
    {
        settle();
        for (const Entry& e : aside_) {
            visit(e);
        }
        const std::size_t n = sorted_.size();
        std::size_t i = firstFrom(lo - reach_);
        for (; i < n && sorted_[i].minY <= hi; ++i) {
            if (sorted_[i].maxY >= lo) {
                visit(sorted_[i]);
            }
        }
    }
    // Every entry sorted by its lower end, the ones aside left out.
    const std::vector<Entry>& sorted()
    {
        settle();
        return sorted_;
    }
    const std::vector<Entry>& aside()
    {
        settle();
        return aside_;
    }

    // Taller entries are kept aside, so that no query looks back further.
    static constexpr float kTall = 32.0f;

    // Sorts in the entries placed since the last query or settle: one by
    // one, or all at once when there are many (a scene load).
    void settle()
    {
        if (!pending_.empty()) {
            settlePending();
        }
    }

private:
    void settlePending();
    void placeSlow(Object& o, float minY, float maxY, float minX, float maxX);
    std::size_t firstFrom(float minY) const;
    void setSlot(std::size_t i) { sorted_[i].object->*slot_ = static_cast<int>(i); }
    static int asideSlot(std::size_t i) { return -2 - 2 * static_cast<int>(i); }
    static int pendingSlot(std::size_t i) { return -3 - 2 * static_cast<int>(i); }
    void moveIntoPlace(std::size_t i);
    static bool aside(const Entry& e);

    int Object::*slot_;
    // Slots: i in sorted_, -2 - 2i in aside_, -3 - 2i in pending_, -1 none.
    std::vector<Entry> sorted_;
    std::vector<Entry> aside_;
    std::vector<Entry> pending_;
    // The tallest entry in sorted_ since the last clear: a query looks back
    // this far from its lower end.
    float reach_ = 0.0f;
};

} // namespace engine
