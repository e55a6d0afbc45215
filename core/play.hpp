#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/areas.hpp"
#include "core/falls.hpp"
#include "core/grid.hpp"
#include "core/group.hpp"
#include "core/push.hpp"

namespace core {

// A tap on the ball in `cell`: on its group, or with the bomb or the row item armed.
struct Move {
    enum class Kind { Group, Bomb, Row };
    Kind kind = Kind::Group;
    Cell cell{0, 0};
    // The bomb's reach.
    std::int32_t reach = kBombReach;
};

// A move removes the balls it collects only when there are at least this many.
inline constexpr std::size_t kLeastRemoval = 2;

// The balls a move collects, in the order the removal takes them: the group of the tapped ball,
// the bomb area around it, or its whole row. Every way into a move asks this.
template <ColourGrid G>
constexpr Cells collect(const G& g, const Move& move) {
    switch (move.kind) {
        case Move::Kind::Bomb:
            return bombArea(g, move.cell, move.reach);
        case Move::Kind::Row:
            return rowArea(g, move.cell.row);
        case Move::Kind::Group:
            break;
    }
    return groupOf(g, move.cell);
}

// The falls of one column a removal touched.
struct ColumnFalls {
    std::int32_t column;
    ColumnFall fall;
};

// What a move does to the board, from the tap to the board at rest.
struct Outcome {
    // The balls removed, in the removal's order; empty when the move removes nothing.
    Cells removed;
    std::int32_t points = 0;
    // The countdown's refill, for the Time mode.
    std::int32_t timeBonus = 0;
    // The falls of every column the removal touched, in the order the removal first met them.
    FixedList<ColumnFalls, static_cast<std::size_t>(kColumns)> falls;
    // The rightmost column the removal emptied, -1 when it emptied none; only then is there a
    // push.
    std::int32_t rightMostEmptied = -1;
    PushPlan push;
    // How many of the incoming colours the new columns took.
    std::size_t incomingUsed = 0;
    // The board once the balls have fallen, the columns closed up and the new ones come in.
    Board board;
    // Whether that board still has a move (false ends the game).
    bool movesLeft = false;
};

// The whole outcome of `move` on `board`, in a game of `colours` colours. The new columns a push
// brings in take their colours from `incoming` in order, column 0 from the bottom up, then
// column 1 and so on; cells past its end stay empty. The caller owns time, animation and
// chance: it shows the outcome step by step and draws the incoming colours.
Outcome play(const Board& board, const Move& move, std::int32_t colours,
             std::span<const Colour> incoming);

}  // namespace core
