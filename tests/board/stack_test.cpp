/*
 * Tests the history a ball board keeps: a stack of up to 20 earlier boards, and a list of the
 * balls that pushes added. One test drives the stack directly through push and pop; the others
 * play removals on a GameBoard and look at what was recorded. Several copy boardColours() before a
 * removal and compare that copy with the stored board afterwards. Frames are stepped by hand,
 * because some records appear only later.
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

// A board told apart by the colour of its bottom-left cell.
core::Board marked(int mark) {
    core::Board board;
    board.set({0, 0}, mark);
    return board;
}

TEST(PreviousBoardTest, KeepsTheTwentyNewestBoards) {
    LocalBoard local;
    local.start();
    ColoredBallManager& board = local.board();
    // Twenty-five pushes overrun the limit by five, and the size is checked after each one, so the
    // stack may not exceed 20 even between pushes.
    for (int i = 0; i < 25; ++i) {
        board.pushStackPrevious(marked(i));
        EXPECT_LE(board.PreviousBall().size(), 20u);
    }
    ASSERT_EQ(board.PreviousBall().size(), 20u);
    // Oldest first: the boards pushed 6th to 25th.
    for (std::size_t i = 0; i < 20; ++i) {
        // Marks 0 to 4 were dropped, so index 0 holds mark 5 and index 19 holds mark 24.
        EXPECT_EQ(board.PreviousBall()[i], marked(static_cast<int>(i) + 5));
    }
    EXPECT_EQ(board.popStackPrevious(), marked(24));
    EXPECT_EQ(board.popStackPrevious(), marked(23));
    EXPECT_EQ(board.PreviousBall().size(), 18u);
    while (!board.isStackPreviousEmpty()) {
        board.popStackPrevious();
    }
    EXPECT_EQ(board.popStackPrevious(), std::nullopt) << "an empty stack gives nothing";
}

TEST(PreviousBoardTest, TwentyFiveRemovalsLeaveTheBoardsOfTheLastTwenty) {
    GameBoard game;
    std::vector<core::Board> before;
    for (int i = 0; i < 25; ++i) {
        ASSERT_TRUE(game.idle());
        ASSERT_NE(game.grid()[0][0].get(), nullptr);
        before.push_back(game.board().boardColours());
        game.board().ScoreEventHorizontal();
        game.step(3);  // past a push, when the removal emptied the board
    }
    ASSERT_EQ(game.board().PreviousBall().size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(game.board().PreviousBall()[i], before[i + 5])
            << "board " << i << " is the one taken before removal " << i + 6;
    }
    EXPECT_EQ(game.board().popStackPrevious(), before[24]);
}

TEST(PreviousBoardTest, EachRemovalRecordsTheGridBeforeIt) {
    GameBoard game;
    game.load(board_test::checkerWith({
        "1          ",
        "1          ",
        "1          ",
        "1          ",
        "1          ",
        "1          ",
        "1          ",
    }));
    // The checks below compare with these sizes, not with zero, so entries left by loading do not
    // matter.
    const std::size_t grids = game.board().PreviousBall().size();
    const std::size_t addedEntries = game.board().AddedBalls().size();
    const core::Board before = game.board().boardColours();
    // Kept only to compare addresses after the tap; it is never dereferenced, since the ball has
    // left this cell by then.
    ColoredBall* removed = game.grid()[0][0].get();
    game.tap(0, 0);
    ASSERT_EQ(game.board().PreviousBall().size(), grids + 1);
    // The group is the seven 1s stacked in column 0.
    EXPECT_EQ(game.board().DeactivatedBallsCount().back(), 7);
    const core::Board& stored = game.board().PreviousBall().back();
    EXPECT_EQ(stored, before) << "the board as it was, the removed balls' colours included";
    EXPECT_EQ(stored.colour(0, 0), 1);
    EXPECT_NE(game.grid()[0][0].get(), removed);
    EXPECT_NE(game.board().boardColours(), before);
    EXPECT_EQ(game.board().AddedBalls().size(), addedEntries + 1);
    EXPECT_TRUE(game.board().AddedBalls().back().empty()) << "no column was emptied";
}

// The balls of a stored board go back to the pool and come out again elsewhere, in other
// colours; the stored board is not changed by that.
TEST(PreviousBoardTest, AStoredBoardKeepsItsColoursWhenItsBallsAreReused) {
    GameBoard game;
    game.load(board_test::checkerWithFullColumn(4));
    const core::Board before = game.board().boardColours();
    game.tap(4, 3);  // empties column 4: the push brings a new column from the pool
    ASSERT_TRUE(game.idle());
    game.step(90);  // the removed balls are back in the pool
    for (int round = 0; round < 4; ++round) {
        // Asked anew each round, because the previous tap changed the grid.
        const auto group = game.game().findGroup();
        ASSERT_FALSE(group.empty());
        game.tap(group.front().first, group.front().second);
        ASSERT_TRUE(game.idle());
        game.step(3);
    }
    // The first tap and the four rounds recorded one board each, so the first tap's record is
    // fifth from the end.
    EXPECT_EQ(game.board().PreviousBall()[game.board().PreviousBall().size() - 5], before);
}

TEST(PreviousBoardTest, APushRecordsItsNewBallsTwoFramesLater) {
    GameBoard game;
    game.load(board_test::checkerWithFullColumn(4));
    const std::size_t grids = game.board().PreviousBall().size();
    const std::size_t addedEntries = game.board().AddedBalls().size();
    game.tap(4, 3);
    EXPECT_EQ(game.board().PreviousBall().size(), grids + 1);
    EXPECT_EQ(game.board().AddedBalls().size(), addedEntries);
    game.step();
    // Checked after one step too, so an entry arriving a frame early fails here.
    EXPECT_EQ(game.board().AddedBalls().size(), addedEntries);
    game.step();
    ASSERT_EQ(game.board().AddedBalls().size(), addedEntries + 1);
    // One whole column of 15 balls; its first is the very object now at grid()[0][0], not a copy.
    EXPECT_EQ(game.board().AddedBalls().back().size(), 15u);
    EXPECT_EQ(game.board().AddedBalls().back().front().get(), game.grid()[0][0].get());
}

}  // namespace
