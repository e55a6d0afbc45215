#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/grid.hpp"
#include "engine/handle.hpp"
#include "persistence/save_info.hpp"

class ColoredBall;

// Dimensions of the board: 11 columns by 15 rows.
inline constexpr int kBoardColumns = core::kColumns;
inline constexpr int kBoardRows = core::kRows;

// The grid of balls, indexed [column][row]: column 0 at the left, row 0 at the bottom. An empty
// cell holds an unset handle. The handles only refer to pooled balls; a stored copy of a grid
// can outlive the balls it names, and then its handles read as empty.
using BallGrid = std::array<std::array<engine::Handle<ColoredBall>, kBoardRows>, kBoardColumns>;

// An ordered list of balls (a removal list, a moved list, a generated column, a spare list).
using BallList = std::vector<engine::Handle<ColoredBall>>;

// A cell {column, row}, and an ordered list of cells.
using CellPosition = std::array<std::int32_t, 2>;
using CellList = std::vector<CellPosition>;

// One saved column, bottom row first; an empty cell holds no record.
using BallInfoColumn = std::array<std::optional<BallInfo>, kBoardRows>;
static_assert(kBoardColumns == kSavedBoardColumns && kBoardRows == kSavedBoardRows);
