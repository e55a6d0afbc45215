#pragma once

#include <cstdint>

namespace assets {

// Round-and-convert for the pixel and sample loops: a compare and a truncation instead of a
// library call per value. Out-of-range and NaN inputs land on the nearest limit (NaN on 0).

// A 0..1 channel value as a byte, rounded to nearest.
inline std::uint8_t unitToByte(float v) {
    const float c = v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
    return static_cast<std::uint8_t>(c * 255.f + 0.5f);
}

// A -1..1 sample as a 16-bit value, rounded to nearest (halves away from zero).
inline std::int16_t unitToSample(float v) {
    const float c = v > -1.f ? (v < 1.f ? v : 1.f) : (v <= -1.f ? -1.f : 0.f);
    const float scaled = c * 32767.f;
    return static_cast<std::int16_t>(scaled >= 0.f ? scaled + 0.5f : scaled - 0.5f);
}

}  // namespace assets
