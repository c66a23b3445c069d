// The input snapshot a front end hands to the runtime once per tick: the
// pointer in screen pixels (origin top-left, y down), the primary button, and
// the Back key, plus app events that arrived since the last tick.
#pragma once

#include "engine/Math.h"

namespace engine {

struct InputSnapshot {
    Vec2 pointer;         // pixels
    bool held = false;    // primary button or a finger is down
    bool pressed = false; // went down since the last tick
    bool back = false;    // the Back key is held
    int focusLost = 0;    // focus-lost events since the last tick
    int appPaused = 0;    // app-paused events since the last tick
};

} // namespace engine
