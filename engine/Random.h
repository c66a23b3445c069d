// Uniform random reals from a seedable generator, and the round-to-nearest
// the game uses to turn them into whole numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 1) : gen_(seed) {}
    void seed(std::uint32_t s) { gen_.seed(s); }
    // A real in [lo, hi]; returns lo when the range is empty.
    float range(float lo, float hi)
    {
        if (!(hi > lo)) {
            return lo;
        }
        std::uniform_real_distribution<double> d(lo, hi);
        return static_cast<float>(d(gen_));
    }
    // Nearest integer, halves to even (as banker's rounding engines do).
    static int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }

private:
    std::mt19937 gen_;
};

} // namespace engine
