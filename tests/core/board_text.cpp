/*
 * Converts between drawn text and boards for the core tests and builds a full board without a
 * move. Text starts with the top row while row 0 is the bottom one, so both conversions reverse
 * the rows.
 */
#include "tests/core/board_text.hpp"

#include <stdexcept>

namespace core_test {

core::Board boardFromRows(const std::vector<std::string>& rows) {
    if (rows.size() > static_cast<std::size_t>(core::kRows)) {
        throw std::invalid_argument("more than 15 rows");
    }
    core::Board board;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& text = rows[i];
        if (text.size() != static_cast<std::size_t>(core::kColumns)) {
            throw std::invalid_argument("a row is not 11 cells wide: " + text);
        }
        // With four lines, the first becomes row 3 and the last row 0; rows above them stay as a
        // new board has them.
        const auto row = static_cast<std::int32_t>(rows.size() - 1 - i);
        for (std::int32_t x = 0; x < core::kColumns; ++x) {
            const char c = text[static_cast<std::size_t>(x)];
            // The colour is the character's distance from '0', so callers must pass nothing but
            // digits and dots.
            board.set({x, row}, c == '.' ? core::kEmpty : c - '0');
        }
    }
    return board;
}

std::vector<std::string> rowsOf(const core::Board& board) {
    std::vector<std::string> rows;
    for (std::int32_t y = core::kRows - 1; y >= 0; --y) {
        std::string text;
        for (std::int32_t x = 0; x < core::kColumns; ++x) {
            const core::Colour c = board.colour(x, y);
            text += c == core::kEmpty ? '.' : static_cast<char>('0' + c);
        }
        rows.push_back(text);
    }
    return rows;
}

core::Board noMoveBoard() {
    core::Board board;
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y < core::kRows; ++y) {
            // A step sideways changes the sum by 1 and a step up by 2, and neither is a multiple
            // of 4, so side neighbours differ: (0, 0) is 0, (1, 0) is 1 and (0, 1) is 2.
            board.set({x, y}, (x + 2 * y) % 4);
        }
    }
    return board;
}

}  // namespace core_test
