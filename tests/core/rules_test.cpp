/*
 * Checks the scoring and timing arithmetic against tables of exact results. The rows mix ordinary
 * moves with the ends of the 32-bit range, where results must settle at a bound instead of
 * wrapping round.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "core/rules.hpp"

namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(RulesTest, ScoreIsTheSquareTimesTheColourMultiplier) {
    struct Case {
        std::int32_t removed, colours, score;
    };
    // Three to six colours multiply by 1 to 4, and seven stays at 4. 23170 squared times 4 is
    // 2147395600, which still fits; 23171 would give 2147580964 and is held at kMax.
    const Case table[] = {
        {2, 3, 4},
        {2, 4, 8},
        {2, 5, 12},
        {2, 6, 16},
        {10, 6, 400},
        {10, 4, 200},
        {25, 4, 1250},
        {10, 7, 400},
        {165, 6, 108900},
        {0, 4, 0},
        {23170, 6, 2147395600},
        {23171, 6, kMax},
        {1'000'000, 6, kMax},
        {kMax, 4, kMax},
        {kMin, 6, kMax},
    };
    for (const Case& c : table) {
        EXPECT_EQ(core::removalScore(c.removed, c.colours), c.score)
            << c.removed << " balls of " << c.colours << " colours";
    }
}

TEST(RulesTest, TimeBonusOfARemoval) {
    const std::pair<std::int32_t, std::int32_t> table[] = {
        {kMin, 0}, {0, 0},   {4, 0},   {5, 1},    {7, 1},      {8, 2},      {9, 2},       {10, 3},
        {11, 4},   {12, 5},  {13, 6},  {14, 7},   {15, 9},     {16, 11},    {17, 13},     {18, 17},
        {19, 20},  {20, 25}, {25, 70}, {30, 194}, {110, kMax}, {165, kMax}, {kMax, kMax},
    };
    for (const auto& [removed, bonus] : table) {
        EXPECT_EQ(core::timeBonus(removed), bonus) << removed << " balls";
    }
    // 109 still gives a real value while 110 in the table is capped, so the two pin where the cap
    // begins.
    EXPECT_GT(core::timeBonus(109), 1'000'000'000);
    EXPECT_LT(core::timeBonus(109), kMax);
}

TEST(RulesTest, RefillsStopAtTheMostSecondsAndNeverOverflow) {
    struct Case {
        std::int32_t remaining, bonus, after;
    };
    // 58 + 3 is cut to 60, but a negative time is not raised to 0: -5 + 2 stays -3. The rows with
    // kMax and kMin would leave the 32-bit range if added directly.
    const Case table[] = {
        {core::kStartSeconds, 0, 30},
        {30, 3, 33},
        {58, 3, 60},
        {60, 1, 60},
        {10, kMax, 60},
        {kMax, kMax, 60},
        {-5, 2, -3},
        {kMin, -1, kMin},
    };
    for (const Case& c : table) {
        EXPECT_EQ(core::refilledTime(c.remaining, c.bonus), c.after)
            << c.remaining << " + " << c.bonus;
    }
}

}  // namespace
