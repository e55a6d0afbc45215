#pragma once

#include <optional>

#include "board/board_types.hpp"
#include "engine/math.hpp"

namespace engine {
class LayoutRect;
}

// Where a keyboard cursor stands on the board: a cell that holds a ball whenever the column has
// one. Balls rest from row 0 upwards, so a column's top ball bounds the rows it can reach.
struct BoardCell {
    int column = kBoardColumns / 2;
    int row = 0;
    friend bool operator==(const BoardCell&, const BoardCell&) = default;
};

// The number of balls resting in a column of the grid.
int columnHeight(const BallGrid& grid, int column);

// The cell pulled onto the board and down onto the top ball of its column (row 0 in an empty
// column): where a cursor goes when the balls under it fell or were removed.
BoardCell settleBoardCell(const BallGrid& grid, BoardCell cell);

// The cell moved by a step of the arrows (dColumn, dRow: -1, 0 or 1; up is +1), then settled.
// Moving up from the top ball of a column stays on it.
BoardCell moveBoardCell(const BallGrid& grid, BoardCell from, int dColumn, int dRow);

// The cell's rectangle on the canvas: the board panel's lower-left corner plus the cell's centre
// in the board geometry, one cell wide and high. None when the panel has no size yet.
std::optional<engine::Rect> boardCellRect(const engine::LayoutRect& panel, BoardCell cell);
