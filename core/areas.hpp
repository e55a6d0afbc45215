#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "core/grid.hpp"

namespace core {

// The reach of the bomb a tap sets off.
inline constexpr std::int32_t kBombReach = 3;

// Appends the balls of row `row` from column `column - reach` to `column + reach`, cut off at
// the board's edges; nothing when `reach` is negative or the row is off the board.
template <ColourGrid G>
constexpr void appendRowSpan(const G& g, Cells& cells, std::int32_t column, std::int32_t row,
                             std::int32_t reach) {
    if (reach < 0 || row < 0 || row >= kRows) {
        return;
    }
    // In 64 bits: a reach near the 32-bit limit must not overflow.
    const auto from =
        static_cast<std::int32_t>(std::max<std::int64_t>(0, std::int64_t{column} - reach));
    const auto to = static_cast<std::int32_t>(
        std::min<std::int64_t>(kColumns - 1, std::int64_t{column} + reach));
    for (std::int32_t x = from; x <= to; ++x) {
        if (!emptyAt(g, x, row)) {
            cells.push_back({x, row});
        }
    }
}

// The balls of the bomb of reach `reach` centred on `centre`: every cell whose column distance
// plus row distance is `reach` or less. Collected row by row, each from left to right: the
// centre row, then one row above and one below, two above and two below, and so on.
template <ColourGrid G>
constexpr Cells bombArea(const G& g, Cell centre, std::int32_t reach) {
    Cells cells;
    appendRowSpan(g, cells, centre.column, centre.row, reach);
    // Rows further away than this are off the board whatever the centre; 64 bits, so that no
    // reach or centre can overflow.
    const std::int64_t farthest =
        std::min<std::int64_t>(reach, std::abs(std::int64_t{centre.row}) + kRows);
    for (std::int64_t i = 1; i <= farthest; ++i) {
        const auto rest = static_cast<std::int32_t>(reach - i);
        for (const std::int64_t row : {centre.row + i, centre.row - i}) {
            if (row >= 0 && row < kRows) {
                appendRowSpan(g, cells, centre.column, static_cast<std::int32_t>(row), rest);
            }
        }
    }
    return cells;
}

// The balls of row `row`, from left to right.
template <ColourGrid G>
constexpr Cells rowArea(const G& g, std::int32_t row) {
    Cells cells;
    appendRowSpan(g, cells, 0, row, kColumns);
    return cells;
}

// The balls of the two bottom rows, column by column: row 0, then row 1.
template <ColourGrid G>
constexpr Cells bottomRowsArea(const G& g) {
    Cells cells;
    for (std::int32_t x = 0; x < kColumns; ++x) {
        for (std::int32_t y = 0; y < 2; ++y) {
            if (!emptyAt(g, x, y)) {
                cells.push_back({x, y});
            }
        }
    }
    return cells;
}

}  // namespace core
