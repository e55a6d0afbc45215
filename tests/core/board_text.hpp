#pragma once

#include <string>
#include <vector>

#include "core/grid.hpp"

namespace core_test {

// A board from rows of text, the top row first: '.' is an empty cell, '0' to '9' a ball of that
// colour. Fewer than 15 rows fill the lowest rows; each row has 11 characters.
core::Board boardFromRows(const std::vector<std::string>& rows);
// The board as 15 rows of text in the same form.
std::vector<std::string> rowsOf(const core::Board& board);
// A full board in which no two side neighbours share a colour.
core::Board noMoveBoard();

}  // namespace core_test
