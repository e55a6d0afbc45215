#pragma once

#include <optional>

#include "common/game_enums.hpp"
#include "common/items.hpp"
#include "core/play.hpp"

// The one mapping from the item armed for a tap to the rules' kind of move: nothing armed plays
// the tapped ball's group, an item the area its row of the item table names (the bomb a diamond
// of its reach, the row item the row). An armed item without a row makes no move at all (the tap
// removes nothing, the item stays armed). The tap on a ball, the board's preview and the keyboard
// cursor all ask this, and then the rules (core::collect) which cells the move takes.
inline std::optional<core::Move> tapMove(std::optional<ItemType> armed, core::Cell cell) {
    if (!armed) {
        return core::Move{core::Move::Kind::Group, cell};
    }
    const items::ItemInfo* item = items::find(*armed);
    if (item == nullptr) {
        return std::nullopt;
    }
    switch (item->area) {
        case items::ItemArea::Diamond:
            return core::Move{core::Move::Kind::Bomb, cell, item->reach};
        case items::ItemArea::Row:
            return core::Move{core::Move::Kind::Row, cell};
        case items::ItemArea::TakeBack:
            break;  // never armed: it acts when its button is pressed
    }
    return std::nullopt;
}
