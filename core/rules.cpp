#include "core/rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/saturating.hpp"

namespace core {

std::int32_t removalScore(std::int32_t removed, std::int32_t colours) {
    // Past 2^16 balls the score saturates anyway; the bound keeps the square inside 64 bits.
    const std::int64_t n = std::min<std::int64_t>(std::abs(std::int64_t{removed}), 1 << 16);
    return clampToInt32(n * n * scoreMultiplier(colours));
}

std::int32_t timeBonus(std::int32_t removed) {
    if (removed < 5) {
        return 0;
    }
    const float bonus = std::sqrt(std::pow(1.5f, static_cast<float>(removed - 4)));
    // 2^31 is the first float past the largest 32-bit value; from 110 balls on the bonus
    // reaches it and is clamped instead of overflowing the conversion.
    if (!(bonus < 2147483648.0f)) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(bonus);
}

std::int32_t refilledTime(std::int32_t remaining, std::int32_t bonus) {
    return std::min(saturatingAdd(remaining, bonus), kMostSeconds);
}

}  // namespace core
