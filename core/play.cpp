/*
 * Works out a whole move on a copy of the board: collect, score, remove and fall, push and refill,
 * then look for a remaining move. The steps share one Outcome, each reading the board the previous
 * one left, so their order is fixed.
 */
#include "core/play.hpp"

#include <algorithm>
#include <array>

#include "core/group.hpp"
#include "core/neighbours.hpp"
#include "core/rules.hpp"

namespace core {

namespace {

// Empties the removed cells and closes every touched column down.
void removeAndFall(Outcome& out) {
    Board& board = out.board;
    std::array<bool, kColumns> touched{};
    for (const Cell c : out.removed) {
        board.set(c, kEmpty);
        // One entry per column: the list has room for kColumns only, and a group can hold several
        // cells of one column.
        if (!touched[static_cast<std::size_t>(c.column)]) {
            touched[static_cast<std::size_t>(c.column)] = true;
            out.falls.push_back({c.column, {}});
        }
    }
    for (ColumnFalls& column : out.falls) {
        column.fall = fallOf(board, column.column);
        // Lowest ball first, so each target is already empty: with row 1 removed, 2 falls to 1,
        // then 3 to the freed 2.
        for (const Fall f : column.fall.falls) {
            board.set({column.column, f.to}, board.colour(column.column, f.from));
            board.set({column.column, f.from}, kEmpty);
        }
        if (column.fall.emptied) {
            out.rightMostEmptied = std::max(out.rightMostEmptied, column.column);
        }
    }
}

// Slides the columns of the push right and fills the new ones from `incoming`.
void pushAndRefill(Outcome& out, std::span<const Colour> incoming) {
    Board& board = out.board;
    out.push = pushPlan(board, out.rightMostEmptied);
    // Right to left, so no column lands on one still waiting: with column 2 emptied, 1 moves to 2
    // before 0 moves to 1.
    for (const ColumnShift s : out.push.shifts) {
        for (std::int32_t y = 0; y < kRows; ++y) {
            if (const Colour c = board.colour(s.from, y); c != kEmpty) {
                board.set({s.to, y}, c);
                board.set({s.from, y}, kEmpty);
            }
        }
    }
    for (std::int32_t x = 0; x < out.push.incoming; ++x) {
        for (std::int32_t y = 0; y < kRows && out.incomingUsed < incoming.size(); ++y) {
            board.set({x, y}, incoming[out.incomingUsed++]);
        }
    }
}

}  // namespace

Outcome play(const Board& board, const Move& move, std::int32_t colours,
             std::span<const Colour> incoming) {
    Outcome out;
    out.board = board;
    out.removed = collect(board, move);
    if (out.removed.size() < kLeastRemoval) {
        out.removed.clear();
    } else {
        const auto n = static_cast<std::int32_t>(out.removed.size());
        out.points = removalScore(n, colours);
        out.timeBonus = timeBonus(n);
        removeAndFall(out);
        // The test is needed because pushPlan brings in one column even for -1, which would
        // overwrite column 0.
        if (out.rightMostEmptied >= 0) {
            pushAndRefill(out, incoming);
        }
    }
    out.movesLeft = movesLeft(out.board);
    return out;
}

}  // namespace core
