/*
 * Checks three questions that build on each other: which side neighbours of a cell have a given
 * colour, which balls are joined through such neighbours, and whether any touching pair is left on
 * the board. Drawings start with the top row, so their last line is row 0. Cell lists are compared
 * in order, which fixes that left and right are looked at before the cells above and below.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/group.hpp"
#include "core/neighbours.hpp"
#include "tests/core/board_text.hpp"

namespace {

using core::Cell;
using core_test::boardFromRows;

// Takes any list type with begin and end, since it serves both neighbour lists and groups.
std::vector<Cell> cellsOf(const auto& list) {
    return {list.begin(), list.end()};
}

TEST(NeighboursTest, SidesInOrderOnlyOnTheBoardAndNeverDiagonal) {
    // The figure in the middle fills row 5 from column 3 to 5, then (4, 4), then (3, 3) and (5,
    // 3). This puts four balls diagonally around (4, 4), with only (4, 5) at its side.
    const core::Board board = boardFromRows({
        "1.........1",
        "11.......11",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...........",
        "...111.....",
        "....1......",
        "...1.1.....",
        "...........",
        "1.........1",
        "11.......11",
    });
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {4, 5}, 1)),
              (std::vector<Cell>{{3, 5}, {5, 5}, {4, 4}}));
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {4, 4}, 1)), (std::vector<Cell>{{4, 5}}))
        << "the four diagonal balls do not count";
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {4, 5}, 2)), std::vector<Cell>{});
    // The four corners: only the two cells on the board.
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {0, 0}, 1)),
              (std::vector<Cell>{{1, 0}, {0, 1}}));
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {10, 0}, 1)),
              (std::vector<Cell>{{9, 0}, {10, 1}}));
    // The cell to the right, (1, 14), is empty, so only the ball below remains.
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {0, 14}, 1)), (std::vector<Cell>{{0, 13}}));
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {10, 13}, 1)),
              (std::vector<Cell>{{9, 13}, {10, 14}}));
    // A cell off the board still has the board's cells beside it.
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {-1, 0}, 1)), (std::vector<Cell>{{0, 0}}));
    // An empty cell is nobody's colour, not even the empty mark's.
    EXPECT_EQ(cellsOf(core::neighboursOfColour(board, {2, 2}, core::kEmpty)), std::vector<Cell>{});
    EXPECT_TRUE(core::touchesColour(board, {4, 6}, 1));
    EXPECT_FALSE(core::touchesColour(board, {4, 2}, 1)) << "only diagonal balls of colour 1";
}

TEST(GroupTest, DepthFirstFromTheTappedBallWithEachBallOnce) {
    // Eight balls of colour 1: an L whose corner is a 2 by 2 block, so that (1, 1) is reached
    // both from (0, 1) and from (1, 0).
    const core::Board board = boardFromRows({
        "1..........",
        "1..........",
        "11.........",
        "1111.......",
    });
    // From (0, 1) the search steps right to (1, 1) and down to (1, 0), so it reaches (0, 0) from
    // there and only then goes on to (2, 0). A breadth-first search would list (0, 0) before (1,
    // 0).
    EXPECT_EQ(cellsOf(core::groupOf(board, {0, 3})),
              (std::vector<Cell>{{0, 3}, {0, 2}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {2, 0}, {3, 0}}));
    // Left comes first, so the search runs along the bottom row to (0, 0) before it climbs; (1, 1)
    // is then found from (0, 1), not from (1, 0).
    EXPECT_EQ(cellsOf(core::groupOf(board, {3, 0})),
              (std::vector<Cell>{{3, 0}, {2, 0}, {1, 0}, {0, 0}, {0, 1}, {1, 1}, {0, 2}, {0, 3}}));
}

TEST(GroupTest, LoneBallsEmptyCellsAndTakenCells) {
    const core::Board board = boardFromRows({
        "...........",
        "2.........3",
        "12........3",
    });
    EXPECT_EQ(cellsOf(core::groupOf(board, {0, 0})), (std::vector<Cell>{{0, 0}}))
        << "a lone ball is a group of one";
    EXPECT_EQ(core::groupOf(board, {1, 0}).size(), 1u) << "touching 2 only at a corner";
    // An empty starting cell and starts past the right and bottom edges give an empty group, not
    // an error.
    EXPECT_TRUE(core::groupOf(board, {5, 5}).empty());
    EXPECT_TRUE(core::groupOf(board, {11, 0}).empty());
    EXPECT_TRUE(core::groupOf(board, {0, -1}).empty());

    core::CellSet taken;
    taken.insert({10, 1});
    // The ball above has the same colour, so without the taken set the two would be a pair. A
    // taken cell neither joins a group nor starts one.
    EXPECT_EQ(cellsOf(core::groupOf(board, {10, 0}, taken)), (std::vector<Cell>{{10, 0}}));
    EXPECT_TRUE(core::groupOf(board, {10, 1}, taken).empty());
}

TEST(GroupTest, AOneColourBoardIsOneGroup) {
    core::Board board;
    for (auto& column : board.cells) {
        column.fill(4);
    }
    const core::Cells group = core::groupOf(board, {5, 7});
    EXPECT_EQ(group.size(), 165u);
    // The size alone could hide a repeated cell that makes up for a missing one; 165 entries
    // without a repeat rule that out.
    core::CellSet seen;
    for (const Cell c : group) {
        EXPECT_FALSE(seen.contains(c)) << c.column << "," << c.row;
        seen.insert(c);
    }
}

TEST(GameOverScanTest, AMoveIsLeftOnlyWhileTwoBallsOfOneColourTouch) {
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        bool movesLeft;
    };
    // In the top edge case, column 10 alternates between 0 and 1 below its two 5s, so the only
    // pair is in rows 13 and 14 and a scan that stops short of the top would miss it.
    const Case cases[] = {
        {"empty board", {}, false},
        {"one ball", {"....3......"}, false},
        {"pair on top of each other", {"0..........", "0.........."}, true},
        {"pair at the right edge", {".........22"}, true},
        {"pair at the top edge",
         {"..........5", "..........5", "..........0", "..........1", "..........0", "..........1",
          "..........0", "..........1", "..........0", "..........1", "..........0", "..........1",
          "..........0", "..........1", "..........0"},
         true},
        {"touching only at corners", {".1.1.", "1.1.1"}, false},
        {"rows of alternating colours", {"02020202020", "13131313131"}, false},
    };
    for (const Case& c : cases) {
        // Some cases are drawn narrower than the board. The rows are padded with dots because
        // boardFromRows refuses other widths, and copied first because the cases are const.
        std::vector<std::string> rows = c.rows;
        for (std::string& row : rows) {
            row.resize(static_cast<std::size_t>(core::kColumns), '.');
        }
        EXPECT_EQ(core::movesLeft(boardFromRows(rows)), c.movesLeft) << c.what;
    }
    EXPECT_FALSE(core::movesLeft(core_test::noMoveBoard()));
    core::Board oneMove = core_test::noMoveBoard();
    // The top right cell changes from 2 to the 0 of the ball below it. Its left neighbour is 1, so
    // this makes exactly one pair.
    oneMove.set({10, 14}, oneMove.colour(10, 13));
    EXPECT_TRUE(core::movesLeft(oneMove)) << "the last cell the scan reaches";
}

}  // namespace
