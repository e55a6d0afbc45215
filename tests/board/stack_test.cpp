/*
 * Checks what ColoredBallManager records for each removal: the grid before it, the number of balls
 * removed and the new balls a push brought in. The first test pushes bare grids on a LocalBoard,
 * while the others make real removals on a GameBoard. Grids and balls are compared by address, so
 * an equal copy would not pass. The grid is stored with the removal itself, but when a column was
 * emptied the entry for the new balls comes only with the push.
 */
#include <gtest/gtest.h>

#include <memory>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "tests/board/game_board.hpp"
#include "tests/board/local_board.hpp"

namespace {

using board_test::GameBoard;
using board_test::LocalBoard;

TEST(PreviousBoardTest, KeepsTheTwentyNewestGrids) {
    LocalBoard local;
    local.start();
    ColoredBallManager& board = local.board();
    std::vector<const BallGrid*> pushed;
    for (int i = 0; i < 25; ++i) {
        auto grid = std::make_unique<BallGrid>();
        // The address is noted before the stack takes ownership. Those of the five oldest grids
        // are never compared again.
        pushed.push_back(grid.get());
        board.pushStackPrevious(std::move(grid));
        EXPECT_LE(board.PreviousBall().size(), 20u);
    }
    ASSERT_EQ(board.PreviousBall().size(), 20u);
    // Oldest first: the grids pushed 6th to 25th.
    for (std::size_t i = 0; i < 20; ++i) {
        // 25 pushed less 20 kept gives the offset of 5: slot 0 holds pushed[5] and slot 19 holds
        // pushed[24].
        EXPECT_EQ(board.PreviousBall()[i].get(), pushed[i + 5]);
    }
    // Popping takes from the newest end, the opposite end to the one that drops grids when the
    // stack is full.
    EXPECT_EQ(board.popStackPrevious().get(), pushed[24]);
    EXPECT_EQ(board.popStackPrevious().get(), pushed[23]);
    EXPECT_EQ(board.PreviousBall().size(), 18u);
    while (!board.isStackPreviousEmpty()) {
        board.popStackPrevious();
    }
    EXPECT_EQ(board.popStackPrevious(), nullptr) << "an empty stack gives nothing";
}

TEST(PreviousBoardTest, TwentyFiveRemovalsLeaveTheGridsOfTheLastTwenty) {
    GameBoard game;
    std::vector<const ColoredBall*> bottomLeft;
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(game.idle());
        ASSERT_NE(game.grid()[0][0].get(), nullptr);
        // The ball at the bottom left serves as the mark of this grid, and the copy stored by the
        // removal must show the same one.
        bottomLeft.push_back(game.grid()[0][0].get());
        game.board().ScoreEventHorizontal();
        game.step(3);  // past a push, when the removal emptied the board
    }
    ASSERT_EQ(game.board().PreviousBall().size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ((*game.board().PreviousBall()[i])[0][0].get(), bottomLeft[i + 5])
            << "grid " << i << " is the one taken before removal " << i + 6;
    }
    EXPECT_EQ((*game.board().popStackPrevious())[0][0].get(), bottomLeft[24]);
}

TEST(PreviousBoardTest, EachRemovalRecordsTheGridBeforeIt) {
    GameBoard game;
    // The seven rows fill rows 0 to 6, so column 0 loses seven balls and keeps eight. It is not
    // emptied, and no push follows.
    game.load(board_test::checkerWith({
        "1          ",
        "1          ",
        "1          ",
        "1          ",
        "1          ",
        "1          ",
        "1          ",
    }));
    const std::size_t grids = game.board().PreviousBall().size();
    const std::size_t addedEntries = game.board().AddedBalls().size();
    ColoredBall* removed = game.grid()[0][0].get();
    game.tap(0, 0);
    ASSERT_EQ(game.board().PreviousBall().size(), grids + 1);
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 7);
    const BallGrid& stored = *game.board().PreviousBall().back();
    EXPECT_EQ(stored[0][0].get(), removed) << "the stored copy still refers to the removed ball";
    // The falls are in the grid as soon as the tap is handled, so another ball already holds this
    // cell.
    EXPECT_NE(game.grid()[0][0].get(), removed);
    // A removal without a push adds its entry at once, and the entry is empty.
    EXPECT_EQ(game.board().AddedBalls().size(), addedEntries + 1);
    EXPECT_TRUE(game.board().AddedBalls().back().empty()) << "no column was emptied";
}

TEST(PreviousBoardTest, APushRecordsItsNewBallsTwoFramesLater) {
    GameBoard game;
    BallInfoGrid grid = board_test::checkerWith({});
    for (auto& cell : grid[4]) {
        cell = BallInfo{1};
    }
    game.load(grid);
    const std::size_t grids = game.board().PreviousBall().size();
    const std::size_t addedEntries = game.board().AddedBalls().size();
    game.tap(4, 3);
    EXPECT_EQ(game.board().PreviousBall().size(), grids + 1);
    EXPECT_EQ(game.board().AddedBalls().size(), addedEntries);
    game.step();
    EXPECT_EQ(game.board().AddedBalls().size(), addedEntries);
    game.step();
    ASSERT_EQ(game.board().AddedBalls().size(), addedEntries + 1);
    EXPECT_EQ(game.board().AddedBalls().back().size(), 15u);
    // The new column enters at the left edge and is listed bottom first, so its first ball is at
    // (0, 0).
    EXPECT_EQ(game.board().AddedBalls().back().front().get(), game.grid()[0][0].get());
}

}  // namespace
