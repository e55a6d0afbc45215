/*
 * Checks which cells a bomb and a row clearing take and in what order they are listed. Boards are
 * either completely full or drawn as text, and most lists are compared in full, so a changed order
 * fails as surely as a wrong cell. Centres off the board and values at the limits of a 32-bit
 * integer show that the areas are cut to the board without overflow.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "core/areas.hpp"
#include "tests/core/board_text.hpp"

namespace {

using core::Cell;

std::vector<Cell> cellsOf(const core::Cells& cells) {
    return {cells.begin(), cells.end()};
}

// All 11 by 15 cells, 165 in total, hold colour 0, which is a ball like any other and not the
// empty mark.
core::Board fullBoard() {
    core::Board board;
    for (auto& column : board.cells) {
        column.fill(0);
    }
    return board;
}

TEST(BombAreaTest, ADiamondCollectedRowByRowAndCutAtTheEdges) {
    const core::Board board = fullBoard();
    const core::Cells centre = core::bombArea(board, {5, 7}, 3);
    // A row d away from the centre spans 2 * (3 - d) + 1 cells, so the total is 7 + 2 * (5 + 3 +
    // 1) = 25. The centre row takes indices 0 to 6, the row above it 7 to 11, and the row below it
    // starts at 12.
    ASSERT_EQ(centre.size(), 25u);
    // The centre row first, then one above and one below, and so on, each from the left.
    EXPECT_EQ(centre[0], (Cell{2, 7}));
    EXPECT_EQ(centre[6], (Cell{8, 7}));
    EXPECT_EQ(centre[7], (Cell{3, 8}));
    EXPECT_EQ(centre[12], (Cell{3, 6}));
    EXPECT_EQ(centre[23], (Cell{5, 10}));
    EXPECT_EQ(centre[24], (Cell{5, 4}));
    for (const Cell c : centre) {
        EXPECT_LE(std::abs(c.column - 5) + std::abs(c.row - 7), 3);
    }

    // In a corner only one quarter of the diamond, with its two arms, is on the board: 4 + 3 + 2 +
    // 1 = 10 cells.
    EXPECT_EQ(cellsOf(core::bombArea(board, {0, 0}, 3)),
              (std::vector<Cell>{
                  {0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {0, 2}, {1, 2}, {0, 3}}));
    EXPECT_EQ(core::bombArea(board, {10, 14}, 3).size(), 10u);
    // Only one row lies above row 13, so after row 12 the list goes on downwards alone: 4 + 3 + 3
    // + 2 + 1 = 13 cells.
    EXPECT_EQ(cellsOf(core::bombArea(board, {0, 13}, 3)), (std::vector<Cell>{{0, 13},
                                                                             {1, 13},
                                                                             {2, 13},
                                                                             {3, 13},
                                                                             {0, 14},
                                                                             {1, 14},
                                                                             {2, 14},
                                                                             {0, 12},
                                                                             {1, 12},
                                                                             {2, 12},
                                                                             {0, 11},
                                                                             {1, 11},
                                                                             {0, 10}}));
    // A reach of 0 takes just the centre, and a negative reach takes nothing.
    EXPECT_EQ(cellsOf(core::bombArea(board, {10, 7}, 0)), (std::vector<Cell>{{10, 7}}));
    EXPECT_TRUE(core::bombArea(board, {5, 7}, -1).empty());
}

TEST(BombAreaTest, EmptyCellsAndFarReachesAndCentresOffTheBoard) {
    const core::Board board = core_test::boardFromRows({
        "...........",
        "....1......",
        "...12......",
        "..1.3.4....",
    });
    // Empty cells are left out and colours play no part. (2, 0) and (6, 0) are two columns and one
    // row away, exactly at the reach of 3.
    EXPECT_EQ(cellsOf(core::bombArea(board, {4, 1}, 3)),
              (std::vector<Cell>{{3, 1}, {4, 1}, {4, 2}, {2, 0}, {4, 0}, {6, 0}}));
    EXPECT_EQ(core::bombArea(fullBoard(), {5, 7}, std::numeric_limits<std::int32_t>::max()).size(),
              165u)
        << "a reach past the board takes the whole board, without overflowing";
    // Row 14 is two away, which leaves one column to each side; row 13 uses up the whole reach and
    // gives a single cell.
    EXPECT_EQ(cellsOf(core::bombArea(fullBoard(), {5, 16}, 3)),
              (std::vector<Cell>{{4, 14}, {5, 14}, {6, 14}, {5, 13}}))
        << "a centre above the board reaches into it";
    // The distance from this row to row 0 is 2^31, one more than a signed 32-bit integer can hold,
    // yet the result has to be empty.
    EXPECT_TRUE(
        core::bombArea(fullBoard(), {5, std::numeric_limits<std::int32_t>::min()}, 3).empty());
}

TEST(RowAreaTest, TheBallsOfOneRowOrOfTheTwoBottomRows) {
    const core::Board board = core_test::boardFromRows({
        "1.2.......3",
        "44444444444",
        "5.55555555.",
    });
    EXPECT_EQ(cellsOf(core::rowArea(board, 2)), (std::vector<Cell>{{0, 2}, {2, 2}, {10, 2}}));
    EXPECT_EQ(core::rowArea(board, 1).size(), 11u);
    EXPECT_TRUE(core::rowArea(board, 3).empty());
    // Rows run from 0 to 14, so 15 is just past the top and gives an empty list.
    EXPECT_TRUE(core::rowArea(board, 15).empty());
    const core::Cells bottom = core::bottomRowsArea(board);
    // Row 0 holds 9 balls and row 1 holds 11. They are listed column by column with the lower row
    // first, so column 1, empty at the bottom, adds only (1, 1).
    ASSERT_EQ(bottom.size(), 20u);
    EXPECT_EQ((std::vector<Cell>(bottom.begin(), bottom.begin() + 4)),
              (std::vector<Cell>{{0, 0}, {0, 1}, {1, 1}, {2, 0}}));
    EXPECT_EQ(bottom[19], (Cell{10, 1}));
}

}  // namespace
