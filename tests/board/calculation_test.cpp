/*
 * Pins the time bonus and score formulas with tables of known results, including the points where
 * they reach the largest 32-bit integer, and checks how a ball keeps its colour record and its
 * current and previous cell. The formulas are static and need no board; the ball test starts a
 * local one to get a real ball.
 */
#include <gtest/gtest.h>

#include <limits>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "tests/board/local_board.hpp"

namespace {

TEST(CalculationTest, TimeBonusTable) {
    // Fewer than five balls earn nothing, and zero or negative counts give 0 as well.
    const std::pair<int, int> table[] = {
        {2, 0},   {3, 0},   {4, 0},   {5, 1},   {6, 1},    {7, 1},  {8, 2},   {9, 2},
        {10, 3},  {11, 4},  {12, 5},  {13, 6},  {14, 7},   {15, 9}, {16, 11}, {17, 13},
        {18, 17}, {19, 20}, {20, 25}, {25, 70}, {30, 194}, {0, 0},  {-3, 0},
    };
    for (const auto& [n, bonus] : table) {
        EXPECT_EQ(ColoredBallManager::CalculationTime(n), bonus) << n << " balls";
    }
}

TEST(CalculationTest, TimeBonusIsClampedOnceItPassesTheLargestInteger) {
    // 109 balls is the last count below the limit and already gives over a thousand million, so
    // clamping too early fails as surely as overflowing at 110.
    EXPECT_LT(ColoredBallManager::CalculationTime(109), std::numeric_limits<std::int32_t>::max());
    EXPECT_GT(ColoredBallManager::CalculationTime(109), 1'000'000'000);
    for (int n : {110, 111, 165, 400, 100000}) {
        EXPECT_EQ(ColoredBallManager::CalculationTime(n), std::numeric_limits<std::int32_t>::max())
            << n;
    }
}

TEST(CalculationTest, ScoreIsTheSquareTimesTheColourMultiplier) {
    struct Case {
        int n, colors, score;
    };
    // The multiplier is 1, 2, 3 and 4 for 3 to 6 colours and stays at 4 for 7: ten balls of 4
    // colours give 100 * 2 = 200, of 6 or 7 colours 100 * 4 = 400.
    const Case table[] = {
        {2, 3, 4},     {2, 4, 8},    {2, 5, 12},   {2, 6, 16},       {10, 6, 400}, {10, 4, 200},
        {25, 4, 1250}, {22, 4, 968}, {10, 7, 400}, {165, 6, 108900}, {3, 5, 27},
    };
    for (const Case& c : table) {
        EXPECT_EQ(ColoredBallManager::CalculationScore(c.n, c.colors), c.score)
            << c.n << " balls of " << c.colors << " colours";
    }
    // The true value, 1,000,000 squared times 4, is far beyond 32 bits.
    EXPECT_EQ(ColoredBallManager::CalculationScore(1'000'000, 6),
              std::numeric_limits<std::int32_t>::max())
        << "saturates instead of overflowing";
}

TEST(BallTest, SavedFormAndCells) {
    board_test::LocalBoard local;
    local.start();
    local.board().InitBalls();
    ColoredBall& ball = *local.board().generateColumn(0, 14).front();
    ball.init(3, 6, 2);
    EXPECT_EQ(ball.BallInfo().color_, 3);
    const engine::PicturePtr picture = ball.image_color_->picture();
    EXPECT_EQ(picture, ball.color_sprite_[3]);
    ball.BallInfo(BallInfo{5});
    EXPECT_EQ(ball.ColorNumber(), 5);
    EXPECT_EQ(ball.image_color_->picture(), picture) << "writing the record keeps the picture";

    EXPECT_EQ(ball.currentXY(), (std::array<std::int32_t, 2>{6, 2}));
    ball.saveArrayPosition();
    ball.setArrayPosition(7, 3);
    EXPECT_EQ(ball.oldXY(), (std::array<std::int32_t, 2>{6, 2}));
    // changeArrayPosition saves the current cell before moving, so (7, 3) becomes the old one.
    // setArrayPosition above moved the ball and left the old cell at (6, 2).
    ball.changeArrayPosition(8, 4);
    EXPECT_EQ(ball.oldXY(), (std::array<std::int32_t, 2>{7, 3}));
    EXPECT_EQ(ball.currentXY(), (std::array<std::int32_t, 2>{8, 4}));
}

}  // namespace
