#pragma once

#include <optional>

#include "common/game_enums.hpp"
#include "core/play.hpp"

// The one mapping from the item armed for a tap to the rules' kind of move: nothing armed plays
// the tapped ball's group, the bomb its area of the rules' reach, the row item its row. An
// armed item of no known kind makes no move at all (the tap removes nothing, the item stays
// armed). The tap on a ball, the board's preview and the keyboard cursor all ask this, and then
// the rules (core::collect) which cells the move takes.
inline std::optional<core::Move> tapMove(std::optional<ItemType> armed, core::Cell cell) {
    if (!armed) {
        return core::Move{core::Move::Kind::Group, cell};
    }
    switch (*armed) {
        case ItemType::Bomb:
            return core::Move{core::Move::Kind::Bomb, cell};
        case ItemType::Horizontal:
            return core::Move{core::Move::Kind::Row, cell};
        default:
            return std::nullopt;
    }
}
