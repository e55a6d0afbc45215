#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

// 32-bit additions that stop at the limits instead of overflowing (a score or a time bonus can
// come close to the 32-bit maximum; signed overflow would be undefined).
inline std::int32_t clampToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

inline std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    return clampToInt32(static_cast<std::int64_t>(a) + b);
}

inline std::int32_t saturatingSub(std::int32_t a, std::int32_t b) {
    return clampToInt32(static_cast<std::int64_t>(a) - b);
}
