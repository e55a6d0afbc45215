#pragma once

#include <cstdint>

namespace engine {

// The process-wide source of uniform random numbers. Seedable, so a run can be repeated; the
// sequence for a seed is the same on every platform.
struct Random {
    static void seed(std::uint64_t seed);
    // Uniform integer in [min, max); min when max <= min.
    static int range(int min, int max);
    // Uniform float in [0, 1).
    static float value();
    // The next raw 64-bit value.
    static std::uint64_t next();
};

}  // namespace engine
