#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "assets/rounding.hpp"

namespace {

// The fast conversions give what std::lround of the clamped value gives, across the range and at
// the edges; out-of-range values and NaN land on the limits (NaN on zero).
TEST(Rounding, MatchesLroundOfTheClampedValue) {
    for (int i = -2000; i <= 2000; ++i) {
        const float v = static_cast<float>(i) / 1500.0f;
        const float unit = std::fmin(std::fmax(v, 0.0f), 1.0f);
        EXPECT_EQ(assets::unitToByte(v), std::lround(unit * 255.0f)) << v;
        const float sample = std::fmin(std::fmax(v, -1.0f), 1.0f);
        EXPECT_EQ(assets::unitToSample(v), std::lround(sample * 32767.0f)) << v;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(assets::unitToByte(nan), 0);
    EXPECT_EQ(assets::unitToByte(inf), 255);
    EXPECT_EQ(assets::unitToByte(-inf), 0);
    EXPECT_EQ(assets::unitToSample(nan), 0);
    EXPECT_EQ(assets::unitToSample(inf), 32767);
    EXPECT_EQ(assets::unitToSample(-inf), -32767);
    // Halves: channel 127.5 / 255 rounds up; a sample half below zero rounds away from it.
    EXPECT_EQ(assets::unitToByte(127.5f / 255.0f), 128);
    EXPECT_EQ(assets::unitToSample(-0.5f / 32767.0f), -1);
}

}  // namespace
