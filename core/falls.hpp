#pragma once

#include <cstdint>

#include "core/grid.hpp"

namespace core {

// One ball of a column moving down from row `from` to row `to`.
struct Fall {
    std::int32_t from;
    std::int32_t to;
};

// How a column closes its gaps after a removal: the balls above the lowest empty cell move
// down, in row order, onto the lowest empty rows. `emptied` tells that no ball is left in it.
struct ColumnFall {
    FixedList<Fall, static_cast<std::size_t>(kRows)> falls;
    bool emptied = false;
};

template <ColourGrid G>
constexpr ColumnFall fallOf(const G& g, std::int32_t column) {
    ColumnFall result;
    std::int32_t writeRow = -1;
    for (std::int32_t y = 0; y < kRows; ++y) {
        const bool empty = emptyAt(g, column, y);
        if (writeRow < 0) {
            // Until the first empty cell nothing moves.
            if (empty) {
                writeRow = y;
            }
            continue;
        }
        if (!empty) {
            result.falls.push_back({y, writeRow});
            ++writeRow;
        }
    }
    result.emptied = writeRow == 0;
    return result;
}

}  // namespace core
