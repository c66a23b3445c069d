#include "platform/web/PointerQueue.h"

namespace web {

engine::InputSnapshot PointerQueue::take()
{
    engine::InputSnapshot s;
    while (!events_.empty()) {
        const Event e = events_.front();
        if (e.kind == Kind::Down && s.pressed) {
            break; // a second press waits for its own tick
        }
        events_.pop_front();
        pointer_ = e.at;
        if (e.kind == Kind::Down) {
            s.pressed = !held_;
            held_ = true;
            if (s.pressed) {
                break;
            }
        } else if (e.kind == Kind::Up) {
            held_ = false;
        }
    }
    s.pointer = pointer_;
    s.held = held_;
    return s;
}

} // namespace web
