// The inputs the fuzzers feed the game's loaders with, one function per
// target. Each runs one input through the real parser and lets only the
// parser's own refusals pass: any other exception, crash or sanitizer report
// is a fault. The libFuzzer entry (fuzz/main.cpp) and the replay test of the
// saved inputs (tests/fuzz) both call these.
//
// Several files travel in one input, split at lines "%% NAME": the text
// before the first such line is the main file, each part after it the file
// NAME (a prefab name for the scene target; "sounds" and "links" for the
// build target).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzzing {

// A scene with its prefabs, built by the scene loader with the game's classes.
void scene(std::string_view input);
// A .lvl file through the level converter, and its scene JSON parsed back.
void level(std::string_view input);
// build.json, its sounds file and links.json.
void build(std::string_view input);
// An input script as tivorra-sim --do and the desktop take it.
void script(std::string_view input);

struct Target {
    const char* name;
    void (*run)(std::string_view);
};

inline constexpr Target kTargets[] = {{"scene", scene}, {"level", level}, {"build", build}, {"script", script}};

// The main text and the named parts.
std::pair<std::string, std::vector<std::pair<std::string, std::string>>> split(std::string_view input);

} // namespace fuzzing
