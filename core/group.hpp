#pragma once

#include <array>

#include "core/grid.hpp"
#include "core/neighbours.hpp"

namespace core {

// The group of `start`: the balls of its colour joined to it along their sides, `start` first,
// then depth first with the sides in order (left, right, below, above). Cells in `taken` are not
// entered. A lone ball is a group of one; an empty, taken or off-board start gives none.
template <ColourGrid G>
constexpr Cells groupOf(const G& g, Cell start, CellSet taken = {}) {
    Cells group;
    if (!onBoard(start) || taken.contains(start)) {
        return group;
    }
    const Colour colour = colourAt(g, start);
    if (colour == kEmpty) {
        return group;
    }
    struct Step {
        Cell cell;
        std::size_t side;
    };
    std::array<Step, static_cast<std::size_t>(kCells)> path;
    std::size_t depth = 0;
    taken.insert(start);
    group.push_back(start);
    path[depth++] = {start, 0};
    while (depth > 0) {
        Step& at = path[depth - 1];
        if (at.side == kSides.size()) {
            --depth;
            continue;
        }
        const Cell n = besides(at.cell, at.side++);
        if (!holds(g, n, colour) || taken.contains(n)) {
            continue;
        }
        taken.insert(n);
        group.push_back(n);
        path[depth++] = {n, 0};
    }
    return group;
}

}  // namespace core
