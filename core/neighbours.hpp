#pragma once

#include <array>

#include "core/grid.hpp"

namespace core {

// The sides of a cell, in the order every rule looks at them: left, right, below, above.
// Diagonal cells are never neighbours.
inline constexpr std::array<Cell, 4> kSides = {Cell{-1, 0}, Cell{1, 0}, Cell{0, -1}, Cell{0, 1}};

constexpr Cell besides(Cell c, std::size_t side) {
    return {c.column + kSides[side].column, c.row + kSides[side].row};
}

// Whether the cell `c` is on the board and holds a ball of `colour`.
template <ColourGrid G>
constexpr bool holds(const G& g, Cell c, Colour colour) {
    if (!onBoard(c)) {
        return false;
    }
    const Colour there = colourAt(g, c);
    return there != kEmpty && there == colour;
}

// The cells beside `c` that hold a ball of `colour`, in side order.
template <ColourGrid G>
constexpr FixedList<Cell, 4> neighboursOfColour(const G& g, Cell c, Colour colour) {
    FixedList<Cell, 4> found;
    for (std::size_t side = 0; side < kSides.size(); ++side) {
        const Cell n = besides(c, side);
        if (holds(g, n, colour)) {
            found.push_back(n);
        }
    }
    return found;
}

// Whether a cell beside `c` holds a ball of `colour`.
template <ColourGrid G>
constexpr bool touchesColour(const G& g, Cell c, Colour colour) {
    for (std::size_t side = 0; side < kSides.size(); ++side) {
        const Cell n = besides(c, side);
        if (holds(g, n, colour)) {
            return true;
        }
    }
    return false;
}

// The game-over scan: whether any ball touches one of its own colour, that is whether a tap
// can still remove something. Items play no part in it.
template <ColourGrid G>
constexpr bool movesLeft(const G& g) {
    for (std::int32_t x = 0; x < kColumns; ++x) {
        for (std::int32_t y = 0; y < kRows; ++y) {
            const Colour c = g.colour(x, y);
            if (c != kEmpty && touchesColour(g, Cell{x, y}, c)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace core
