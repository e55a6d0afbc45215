#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// Time is counted in whole units of 1/30,000,000 s, so that a headless frame (1/30 s) is exactly
// 1,000,000 units and six frames make exactly 0.2 s. Real clocks convert from microseconds exactly.
using TimeUnits = std::int64_t;
inline constexpr TimeUnits kUnitsPerSecond = 30'000'000;
inline constexpr TimeUnits kHeadlessFrame = kUnitsPerSecond / 30;
// A time that never comes: nothing is due.
inline constexpr TimeUnits kNever = std::numeric_limits<TimeUnits>::max();

// Seconds to units, rounded to the nearest unit (0.2f becomes exactly 6,000,000).
inline TimeUnits unitsFromSeconds(double seconds) {
    return static_cast<TimeUnits>(std::llround(seconds * static_cast<double>(kUnitsPerSecond)));
}
inline constexpr TimeUnits unitsFromMicroseconds(std::int64_t us) {
    return us * 30;
}
// Microseconds in `units`, rounded up (a wait never ends early).
inline constexpr std::int64_t microsecondsFromUnits(TimeUnits units) {
    return (units + kUnitsPerSecond / 1'000'000 - 1) / (kUnitsPerSecond / 1'000'000);
}
inline constexpr double secondsFromUnits(TimeUnits units) {
    return static_cast<double>(units) / static_cast<double>(kUnitsPerSecond);
}

// The clock of the frame loop, read by components through Time.
struct FrameClock {
    std::int64_t frame = -1;  // -1 until the first frame; the first frame is frame 0
    TimeUnits now = 0;        // time at the start of this frame (0 in frame 0)
    TimeUnits delta = 0;      // length of the last frame
};

// Read access to the running frame loop's clock. Outside a frame loop every value is zero
// (frame -1).
struct Time {
    static float deltaTime();          // seconds
    static double time();              // seconds since the first frame
    static std::int64_t frameCount();  // index of the current frame
    static const FrameClock& clock();
};

}  // namespace engine
