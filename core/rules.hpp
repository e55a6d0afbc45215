#pragma once

#include <cstdint>

namespace core {

// The score multiplier of a game of `colours` colours: 1 below 4, then 2, 3 and 4 from 6 on.
constexpr std::int32_t scoreMultiplier(std::int32_t colours) {
    if (colours >= 6) {
        return 4;
    }
    if (colours == 5) {
        return 3;
    }
    return colours == 4 ? 2 : 1;
}

// The points of a removal of `removed` balls: removed squared times the multiplier, saturating
// at the largest 32-bit value.
std::int32_t removalScore(std::int32_t removed, std::int32_t colours);

// The Time mode countdown: it starts at kStartSeconds, a refill never takes it past
// kMostSeconds, and a removal of `removed` balls refills it by the whole part of the square
// root of 1.5 to the power (removed - 4), in 32-bit floats: nothing below 5 balls, the largest
// 32-bit value once it passes that (from 110 balls on).
inline constexpr std::int32_t kStartSeconds = 30;
inline constexpr std::int32_t kMostSeconds = 60;
std::int32_t timeBonus(std::int32_t removed);
// The countdown after a refill of `bonus` seconds.
std::int32_t refilledTime(std::int32_t remaining, std::int32_t bonus);

}  // namespace core
