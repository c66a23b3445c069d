// The input script that tivorra-sim and the desktop front end accept with
// --do: "TICK ACTION [X Y [px]]" entries, one per line or separated by ';',
// '#' starting a comment. Tests and bug reports replay a finger with it.
#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace platform {

struct ScriptEvent {
    enum class Kind { Press, Move, Release, Back, Focus, Pause };
    long long tick = 1; // applied just before this tick runs; ticks count from 1
    Kind kind = Kind::Press;
    engine::Vec2 at; // world units, or pixels when `pixels`
    bool pixels = false;
};

// Sorted by tick, stable. Throws std::invalid_argument naming the entry.
std::vector<ScriptEvent> parseInputScript(const std::string& text);

// Whole numbers and finite numbers of command lines; throw
// std::invalid_argument("<what>: expected ...").
long long parseWhole(const std::string& s, const std::string& what);
float parseNumber(const std::string& s, const std::string& what);

} // namespace platform
