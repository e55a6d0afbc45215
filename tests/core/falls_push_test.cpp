/*
 * Checks the two movements that close gaps: balls dropping within a column, and whole columns
 * sliding right over emptied ones while new columns come in. Expected moves are pairs of from and
 * to, compared in order. Falls are listed from the lowest ball upwards and shifts from the right
 * leftwards, so carrying them out one after another never overwrites something that has yet to
 * move.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/falls.hpp"
#include "core/push.hpp"
#include "tests/core/board_text.hpp"

namespace {

using core_test::boardFromRows;

// Holds rows for a fall and columns for a shift. The defaulted comparison is what lets whole
// vectors of moves be compared.
struct Move {
    std::int32_t from, to;
    friend bool operator==(const Move&, const Move&) = default;
};

std::vector<Move> fallsOf(const core::ColumnFall& fall) {
    std::vector<Move> moves;
    for (const core::Fall f : fall.falls) {
        moves.push_back({f.from, f.to});
    }
    return moves;
}

std::vector<Move> shiftsOf(const core::PushPlan& plan) {
    std::vector<Move> moves;
    for (const core::ColumnShift s : plan.shifts) {
        moves.push_back({s.from, s.to});
    }
    return moves;
}

// A board from its columns, each from the bottom up ('.' an empty cell).
core::Board fromColumns(const std::vector<std::string>& columns) {
    // Cells above a short string and columns not listed are never set, so they keep the state of a
    // new board.
    core::Board board;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        for (std::size_t y = 0; y < columns[x].size(); ++y) {
            const char c = columns[x][y];
            board.set({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)},
                      c == '.' ? core::kEmpty : c - '0');
        }
    }
    return board;
}

TEST(FallsTest, TheBallsAboveEachGapMoveOntoTheLowestEmptyRows) {
    const core::Board board = fromColumns({
        "012301230.1.23",   // two gaps
        "111111111111",     // none
        "",                 // emptied
        ".1111111111",      // a gap at the bottom
        "11111111111111.",  // only the top ball gone
        "222222222222222",  // full
        "", "",
        ".............1",  // one ball left, high up
    });
    // Rows 9 and 11 are empty. The ball in row 10 has one gap below it and drops one row; those in
    // rows 12 and 13 have two and drop to 10 and 11.
    EXPECT_EQ(fallsOf(core::fallOf(board, 0)), (std::vector<Move>{{10, 9}, {12, 10}, {13, 11}}));
    EXPECT_FALSE(core::fallOf(board, 0).emptied);
    EXPECT_TRUE(core::fallOf(board, 1).falls.empty());
    EXPECT_FALSE(core::fallOf(board, 1).emptied);
    EXPECT_TRUE(core::fallOf(board, 2).falls.empty());
    // Columns without gaps have an empty list of falls too, so only this flag tells an emptied
    // column from them.
    EXPECT_TRUE(core::fallOf(board, 2).emptied);
    const std::vector<Move> third = fallsOf(core::fallOf(board, 3));
    // One gap at the bottom lowers each of the ten balls by one row.
    ASSERT_EQ(third.size(), 10u);
    EXPECT_EQ(third.front(), (Move{1, 0}));
    EXPECT_EQ(third.back(), (Move{10, 9}));
    EXPECT_TRUE(core::fallOf(board, 4).falls.empty()) << "the gap is on top";
    EXPECT_TRUE(core::fallOf(board, 5).falls.empty());
    EXPECT_FALSE(core::fallOf(board, 5).emptied) << "a full column";
    EXPECT_EQ(fallsOf(core::fallOf(board, 8)), (std::vector<Move>{{13, 0}}));
    EXPECT_FALSE(core::fallOf(board, 8).emptied) << "a ball is left in it";
}

TEST(PushTest, ColumnsLeftOfTheEmptiedOnesSlideRightAndNewOnesEnter) {
    struct Case {
        const char* what;
        std::string bottom;  // the bottom row; '.' marks an emptied column
        // The rightmost emptied column; columns to the right of it do not move. The last two cases
        // pass -1 and 11, which lie just outside the board.
        std::int32_t rightMost;
        std::vector<Move> shifts;
        std::int32_t incoming;
    };
    // In the case of columns 3 and 7, columns 4 to 6 have one emptied column to their right and
    // move by one, while 0 to 2 have two and move by two. That frees columns 0 and 1 for the two
    // incoming ones.
    const Case cases[] = {
        {"column 0 alone", ".1111111111", 0, {}, 1},
        {"column 10 alone",
         "1111111111.",
         10,
         {{9, 10}, {8, 9}, {7, 8}, {6, 7}, {5, 6}, {4, 5}, {3, 4}, {2, 3}, {1, 2}, {0, 1}},
         1},
        {"columns 3 and 7", "111.111.111", 7, {{6, 7}, {5, 6}, {4, 5}, {2, 4}, {1, 3}, {0, 2}}, 2},
        {"three side by side", "11...111111", 4, {{1, 4}, {0, 3}}, 3},
        {"no column emptied", "11111111111", -1, {}, 1},
        {"off the right edge", "11111111111", 11, {}, 0},
    };
    for (const Case& c : cases) {
        // A single line of text becomes the bottom row with nothing above it, so a dot there means
        // that the whole column is empty.
        const core::Board board = boardFromRows({c.bottom});
        const core::PushPlan plan = core::pushPlan(board, c.rightMost);
        EXPECT_EQ(shiftsOf(plan), c.shifts) << c.what;
        EXPECT_EQ(plan.incoming, c.incoming) << c.what;
    }
}

}  // namespace
