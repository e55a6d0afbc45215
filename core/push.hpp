#pragma once

#include <cstdint>

#include "core/grid.hpp"

namespace core {

// A whole column moving right from column `from` to column `to`.
struct ColumnShift {
    std::int32_t from;
    std::int32_t to;
};

// How the board closes up after a removal emptied columns: the columns that slide right, from
// right to left, and the number of new columns that enter at columns 0 upwards.
struct PushPlan {
    FixedList<ColumnShift, static_cast<std::size_t>(kColumns)> shifts;
    std::int32_t incoming = 0;
};

// The push that closes every emptied column up to `rightMostEmptied`: each column on its left
// that still holds balls moves right by the number of empty columns between it and
// `rightMostEmptied` (that one included), and as many new columns enter. A column counts as
// empty when its bottom cell is. At column 0 or less nothing moves and one column enters; off
// the right edge there is no push at all.
template <ColourGrid G>
constexpr PushPlan pushPlan(const G& g, std::int32_t rightMostEmptied) {
    PushPlan plan;
    if (rightMostEmptied >= kColumns) {
        return plan;
    }
    std::int32_t shift = 1;
    for (std::int32_t x = rightMostEmptied - 1; x >= 0; --x) {
        if (emptyAt(g, x, 0)) {
            ++shift;
        } else {
            plan.shifts.push_back({x, x + shift});
        }
    }
    plan.incoming = shift;
    return plan;
}

}  // namespace core
