// The finger's events between two ticks, in the order the page saw them. A
// tick takes events up to and including the first press; what came after it
// waits for the next tick, so the press is reported where it went down and a
// drag's first movement is not lost.
#pragma once

#include <deque>

#include "engine/Input.h"

namespace web {

class PointerQueue {
public:
    enum class Kind { Down, Move, Up };

    void push(Kind kind, engine::Vec2 at) { events_.push_back({kind, at}); }
    // The pointer part of the next tick's snapshot (pointer, held, pressed).
    engine::InputSnapshot take();

private:
    struct Event {
        Kind kind;
        engine::Vec2 at;
    };
    std::deque<Event> events_;
    engine::Vec2 pointer_;
    bool held_ = false;
};

} // namespace web
