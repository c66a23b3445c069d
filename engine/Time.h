// Frame time as behaviours see it. Unscaled time is the platform's measured
// frame time, clamped to kMaxFrameSeconds; scaled time is that times the
// global time scale (0 while a level is paused).
#pragma once

namespace engine {

// A stall longer than this (a dragged window, a debugger) counts as this much,
// so a ball cannot fly off the field in one frame.
inline constexpr float kMaxFrameSeconds = 0.1f;

struct Time {
    float delta = 0.0f;         // scaled seconds of this tick
    float unscaledDelta = 0.0f; // unscaled seconds of this tick
    float scale = 1.0f;         // global time scale
    double elapsed = 0.0;       // scaled seconds since the process started
    double unscaledElapsed = 0.0;
    long long frame = 0; // ticks since the process started
};

} // namespace engine
