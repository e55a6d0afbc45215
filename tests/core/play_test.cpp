/*
 * Runs whole moves through core::play and checks the Outcome it returns: the removed cells, score,
 * time bonus, falls, sideways push and resulting board. Boards are written as text with the top
 * row first, so the last string is row 0, and cells are column then row. A move removes balls,
 * lets the ones above drop, then shifts the remaining columns right over the emptied ones and
 * fills the gap on the left from the incoming colours. The input board is passed in and a new one
 * comes back in the outcome, so one starting board can serve several moves.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/neighbours.hpp"
#include "core/play.hpp"
#include "tests/core/board_text.hpp"

namespace {

using core::Cell;
using core::Move;
using core_test::boardFromRows;
using core_test::rowsOf;

// Despite its name it takes the last count strings, which are the lowest rows of the board,
// because rowsOf lists the highest row first. The count must not exceed the number of rows, or the
// iterator would move before the start.
std::vector<std::string> topRows(const core::Board& board, std::size_t count) {
    const std::vector<std::string> rows = rowsOf(board);
    return {rows.end() - static_cast<std::ptrdiff_t>(count), rows.end()};
}

TEST(PlayTest, AGroupIsRemovedScoredAndTheBallsAboveFall) {
    const core::Board before = boardFromRows({
        "2..........",
        "1.3........",
        "1131.......",
    });
    const core::Outcome out = core::play(before, {Move::Kind::Group, {0, 0}}, 4, {});
    EXPECT_EQ((std::vector<Cell>(out.removed.begin(), out.removed.end())),
              (std::vector<Cell>{{0, 0}, {1, 0}, {0, 1}}));
    // Three balls with four colours score 3 * 3 * (4 - 2) = 18.
    EXPECT_EQ(out.points, 18);
    EXPECT_EQ(out.timeBonus, 0);
    EXPECT_EQ(topRows(out.board, 3), (std::vector<std::string>{
                                         "...........",
                                         "..3........",
                                         ".231.......",
                                     }));
    ASSERT_EQ(out.falls.size(), 2u) << "the columns in the order the removal met them";
    EXPECT_EQ(out.falls[0].column, 0);
    ASSERT_EQ(out.falls[0].fall.falls.size(), 1u);
    EXPECT_EQ(out.falls[0].fall.falls[0].from, 2);
    EXPECT_EQ(out.falls[0].fall.falls[0].to, 0);
    EXPECT_EQ(out.falls[1].column, 1);
    EXPECT_TRUE(out.falls[1].fall.falls.empty());
    EXPECT_EQ(out.rightMostEmptied, 1) << "column 1 held a single ball";
    // Column 0 still holds the fallen 2 and moves into the emptied column 1, which leaves one free
    // column at the left edge.
    ASSERT_EQ(out.push.shifts.size(), 1u);
    EXPECT_EQ(out.push.shifts[0].from, 0);
    EXPECT_EQ(out.push.shifts[0].to, 1);
    EXPECT_EQ(out.push.incoming, 1);
    EXPECT_TRUE(out.movesLeft);
}

TEST(PlayTest, ALoneBallOrAnEmptyCellChangesNothing) {
    const core::Board before = boardFromRows({"12.........", "21........."});
    // The three cells are a ball with no equal neighbour, an empty cell and a cell outside the
    // board. In all three cases the board must come back equal to the input.
    for (const Cell at : {Cell{0, 0}, Cell{5, 0}, Cell{-1, 3}}) {
        const core::Outcome out = core::play(before, {Move::Kind::Group, at}, 4, {});
        EXPECT_TRUE(out.removed.empty());
        EXPECT_EQ(out.points, 0);
        EXPECT_TRUE(out.falls.empty());
        EXPECT_EQ(out.rightMostEmptied, -1);
        EXPECT_EQ(out.board, before);
        EXPECT_FALSE(out.movesLeft);
    }
    // The aimed cell (9, 1) is itself empty, so a row move depends on the row number and not on
    // hitting a ball.
    EXPECT_EQ(core::play(before, {Move::Kind::Row, {9, 1}}, 4, {}).removed.size(), 2u)
        << "a row takes every colour";
    // A bomb or a row that finds a single ball removes nothing.
    const core::Board single = boardFromRows({"....1......"});
    EXPECT_TRUE(core::play(single, {Move::Kind::Row, {4, 0}}, 4, {}).removed.empty());
    EXPECT_TRUE(core::play(single, {Move::Kind::Bomb, {4, 0}}, 4, {}).removed.empty());
}

TEST(PlayTest, NewColumnsTakeTheIncomingColoursAsFarAsTheyGo) {
    // A row removes the bottom row: every column but 3 and 7 is emptied.
    const core::Board before = boardFromRows({
        "...5...5...",
        "00010201000",
    });
    // Forty colours are fewer than the nine new columns could hold, so the supply runs out partway
    // through column 2.
    std::array<core::Colour, 40> incoming{};
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        incoming[i] = static_cast<core::Colour>(i % 4);
    }
    const core::Outcome out = core::play(before, {Move::Kind::Row, {0, 0}}, 5, incoming);
    EXPECT_EQ(out.removed.size(), 11u);
    // Eleven balls squared are 121, and five colours multiply that by 3.
    EXPECT_EQ(out.points, 121 * 3);
    EXPECT_EQ(out.timeBonus, 4);
    EXPECT_EQ(out.rightMostEmptied, 10);
    // The 5s from columns 3 and 7 drop to row 0 and are packed into columns 9 and 10, so columns 0
    // to 8 are new.
    EXPECT_EQ(out.push.incoming, 9);
    EXPECT_EQ(out.incomingUsed, 40u);
    EXPECT_EQ(topRows(out.board, 6), (std::vector<std::string>{
                                         "103........",
                                         "032........",
                                         "321........",
                                         "210........",
                                         "103........",
                                         "032......55",
                                     }))
        << "columns 0 and 1 are full, column 2 got the last ten colours";
    // Columns 0 and 1 use 15 colours each, so column 2 starts at index 30. Its row 9 takes index
    // 39, and 39 % 4 = 3, while row 10 finds no colour left and stays empty.
    EXPECT_EQ(out.board.colour(2, 9), 3);
    EXPECT_EQ(out.board.colour(2, 10), core::kEmpty);
}

TEST(PlayTest, APushClosesTheEmptiedColumnsAndRefillsFromTheLeft) {
    // Removing the pair of 1 empties column 3 and column 7 (two rows each).
    const core::Board before = boardFromRows({
        "...1...1...",
        "22211111222",
    });
    const core::Outcome group = core::play(before, {Move::Kind::Group, {3, 0}}, 4, {});
    ASSERT_EQ(group.removed.size(), 7u);
    EXPECT_EQ(group.rightMostEmptied, 7);
    EXPECT_EQ(group.push.incoming, 5) << "columns 3 to 7 emptied";
    // Shifts are listed from the right: 2 to 7, 1 to 6, then 0 to 5. In that order a column never
    // lands on one that has still to move.
    ASSERT_EQ(group.push.shifts.size(), 3u);
    EXPECT_EQ(group.push.shifts[0].from, 2);
    EXPECT_EQ(group.push.shifts[0].to, 7);
    EXPECT_EQ(group.push.shifts[2].from, 0);
    EXPECT_EQ(group.push.shifts[2].to, 5);
    EXPECT_EQ(group.incomingUsed, 0u) << "nothing came in: the new columns stay empty";
    EXPECT_EQ(topRows(group.board, 1), std::vector<std::string>{".....222222"});

    std::vector<core::Colour> incoming(5 * 15);
    for (std::size_t i = 0; i < incoming.size(); ++i) {
        // The index is split into column i / 15 and row i % 15. Vertical neighbours differ by 2
        // and horizontal ones by 1, modulo 4, so the new balls form no group among themselves.
        // That leaves the old 2s as the only possible source of a move.
        incoming[i] = static_cast<core::Colour>((i / 15 + 2 * (i % 15)) % 4);
    }
    const core::Outcome filled = core::play(before, {Move::Kind::Group, {3, 0}}, 4, incoming);
    EXPECT_EQ(filled.incomingUsed, 75u);
    EXPECT_EQ(filled.board.colour(0, 0), 0);
    EXPECT_EQ(filled.board.colour(0, 1), 2) << "column 0 from the bottom up";
    EXPECT_EQ(filled.board.colour(1, 0), 1) << "then column 1";
    EXPECT_EQ(filled.board.colour(4, 14), (4 + 28) % 4);
    EXPECT_EQ(filled.board.colour(5, 0), 2);
    EXPECT_TRUE(filled.movesLeft) << "the old columns' 2s still touch";
}

TEST(PlayTest, TheLastPairLeavesNoMove) {
    const core::Board before = boardFromRows({
        "1..........",
        "1..........",
        "02020202020",
    });
    // The pair sits in rows 1 and 2 of column 0. The 0 beneath it stays, so the column is not
    // emptied and nothing is pushed, and the alternating bottom row offers no equal neighbours.
    const core::Outcome out = core::play(before, {Move::Kind::Group, {0, 1}}, 4, {});
    EXPECT_EQ(out.removed.size(), 2u);
    EXPECT_FALSE(out.movesLeft);
    EXPECT_EQ(out.rightMostEmptied, -1);
}

TEST(PlayTest, ABombOnAFullBoard) {
    core::Board before;
    for (auto& column : before.cells) {
        column.fill(1);
    }
    const core::Outcome centre = core::play(before, {Move::Kind::Bomb, {5, 7}}, 4, {});
    EXPECT_EQ(centre.removed.size(), 25u);
    // 25 * 25 * (4 - 2) = 1250.
    EXPECT_EQ(centre.points, 1250);
    EXPECT_EQ(centre.timeBonus, 70);
    EXPECT_EQ(centre.rightMostEmptied, -1);
    // Column 5 lost seven balls from row 4 up; the four above fell onto rows 4 to 7.
    for (std::int32_t y = 0; y < core::kRows; ++y) {
        EXPECT_EQ(centre.board.colour(5, y) != core::kEmpty, y < 8) << y;
    }
    const core::Outcome corner = core::play(before, {Move::Kind::Bomb, {0, 0}}, 4, {});
    // The counts match a diamond reaching three steps from the centre: 1 + 4 + 8 + 12 = 25 in the
    // open, and 1 + 2 + 3 + 4 = 10 when the corner cuts it to a quarter.
    EXPECT_EQ(corner.removed.size(), 10u);
    EXPECT_EQ(corner.points, 200);
}

}  // namespace
