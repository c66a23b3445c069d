// What the kill test's child writes for one generation: a win's progress
// (levels open, credits) as a function of the generation, so the parent can
// tell a whole flush from a torn one.
#pragma once

#include <string>

#include "engine/Store.h"
#include "names/StoredKeys.h"

namespace killtest {

inline constexpr const char* kGeneration = "killtest_generation";

inline void writeGeneration(engine::Store& store, int gen)
{
    store.set(keys::levelOpen, 6 + gen % 30);
    store.set(keys::kitBay, gen % 10);
    store.set(keys::starBay, gen % 7);
    store.set(kGeneration, gen);
}

// Empty when `values` hold one whole generation.
inline std::string checkGeneration(int gen, int levelOpen, int kitBay, int starBay)
{
    if (levelOpen != 6 + gen % 30 || kitBay != gen % 10 || starBay != gen % 7) {
        return "generation " + std::to_string(gen) + " is torn";
    }
    return {};
}

} // namespace killtest
