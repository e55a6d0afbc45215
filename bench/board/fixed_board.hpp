#pragma once

#include <cstdint>

#include "core/grid.hpp"

namespace bench_board {

// A full board of four colours drawn from a fixed sequence, so every run meets the same board.
inline core::Board fixedColours() {
    core::Board board;
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (auto& column : board.cells) {
        for (auto& cell : column) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            cell = static_cast<core::Colour>(state % 4);
        }
    }
    return board;
}

// The lower cell of the first vertical pair, column by column: the tap of the benchmarks' group.
inline core::Cell firstPair(const core::Board& board) {
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y + 1 < core::kRows; ++y) {
            if (board.colour(x, y) == board.colour(x, y + 1)) {
                return {x, y};
            }
        }
    }
    return {-1, -1};
}

}  // namespace bench_board
