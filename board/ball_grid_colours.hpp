#pragma once

#include <cstdint>

#include "board/board_types.hpp"
#include "board/colored_ball.hpp"
#include "core/grid.hpp"

// A grid of balls as the board's rules read it: the colour of each cell, empty where the grid
// holds no ball or a ball that is gone. It reads the grid in place, so asking costs no copy.
class BallGridColours {
  public:
    explicit BallGridColours(const BallGrid& grid) : grid_(&grid) {}

    core::Colour colour(std::int32_t column, std::int32_t row) const {
        const ColoredBall* ball =
            (*grid_)[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)].get();
        return ball != nullptr ? ball->colorNumber : core::kEmpty;
    }
    bool empty(std::int32_t column, std::int32_t row) const {
        return !(*grid_)[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
    }

  private:
    const BallGrid* grid_;
};
