/*
 * Keeps a keyboard cursor on the balls of the grid and finds the rectangle to draw it in. Moves go
 * through settleBoardCell, which relies on columnHeight.
 */
#include "board/board_cursor.hpp"

#include <algorithm>

#include "board/field_manager.hpp"
#include "engine/layout_rect.hpp"

int columnHeight(const BallGrid& grid, int column) {
    if (column < 0 || column >= kBoardColumns) {
        return 0;
    }
    const auto& cells = grid[static_cast<std::size_t>(column)];
    int height = 0;
    // Counting stops at the first empty cell, so a ball above a gap is not included.
    while (height < kBoardRows && cells[static_cast<std::size_t>(height)]) {
        ++height;
    }
    return height;
}

BoardCell settleBoardCell(const BallGrid& grid, BoardCell cell) {
    cell.column = std::clamp(cell.column, 0, kBoardColumns - 1);
    // The column is clamped first because the top depends on it. Height 3 turns row 5 into row 2;
    // height 0 gives row 0.
    const int top = std::max(columnHeight(grid, cell.column) - 1, 0);
    cell.row = std::clamp(cell.row, 0, top);
    return cell;
}

BoardCell moveBoardCell(const BallGrid& grid, BoardCell from, int dColumn, int dRow) {
    // Settling first makes the step start from a real ball: row 7 over three balls becomes 2, and
    // one step down gives 1 rather than 2 again.
    const BoardCell start = settleBoardCell(grid, from);
    return settleBoardCell(grid, {start.column + dColumn, start.row + dRow});
}

std::optional<engine::Rect> boardCellRect(const engine::LayoutRect& panel, BoardCell cell) {
    const FieldManager& field = FieldManager::Instance();
    const engine::Rect board = panel.worldRect();
    if (board.w <= 0.0f || board.h <= 0.0f || field.CellSizeX() <= 0.0f) {
        return std::nullopt;
    }
    const BoardCell c{std::clamp(cell.column, 0, kBoardColumns - 1),
                      std::clamp(cell.row, 0, kBoardRows - 1)};
    const engine::Vec2 scale = panel.worldScale();
    const engine::Vec2 centre =
        field.Positions()[static_cast<std::size_t>(c.column)][static_cast<std::size_t>(c.row)];
    const float w = field.CellSizeX() * scale.x;
    const float h = field.CellSizeY() * scale.y;
    return engine::Rect{board.x + centre.x * scale.x - w / 2, board.y + centre.y * scale.y - h / 2,
                        w, h};
}
