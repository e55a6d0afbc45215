#pragma once

#include <array>
#include <cstdint>

#include "common/game_enums.hpp"
#include "common/text_keys.hpp"

// The boost items, one row each, in the order the game screen shows their buttons (left to
// right). The flow, the board, the screens and the stored keys read an item's row instead of
// knowing the items themselves; a new item is one more row (with its texts and its icon).
namespace items {

// What an armed item takes when a ball is tapped.
enum class ItemArea : std::uint8_t {
    Diamond,  // every ball within `reach` steps (columns plus rows) of the tapped one
    Row,      // the tapped ball's whole row
    // No area: the item is never armed; pressing its button takes back the last removal of
    // the game (board, score, countdown and item counts as they were before it).
    TakeBack,
};

struct ItemInfo {
    ItemType kind;
    // The kind's name in its stored keys ("BoostItemCount_Bomb", "AdWatchReward_Bomb",
    // "ItemHintShown_Bomb"): never change. The scene names the item's button after it too.
    const char* key;
    const char* icon;  // the icon's name as the art names it (assets::iconName)
    TextKey name;      // under the button, and on the how-to-play page
    TextKey hint;      // shown above the board the first time the item is armed
    ItemArea area;
    std::int32_t reach;  // for ItemArea::Diamond
    // Refills: the count every new game starts with, and what the rewarded advertisement adds
    // (once per kind and game, with none held).
    std::int32_t perGame;
    std::int32_t perReward;
};

inline constexpr std::array<ItemInfo, 3> kItems = {{
    {ItemType::Bomb, "Bomb", "bomb", TextKey::ItemBomb, TextKey::ItemBombHint, ItemArea::Diamond, 3,
     3, 10},
    {ItemType::Horizontal, "Horizontal", "horizontal", TextKey::ItemHorizontal,
     TextKey::ItemHorizontalHint, ItemArea::Row, 0, 3, 10},
    {ItemType::Undo, "Undo", "undo", TextKey::ItemUndo, TextKey::ItemUndoHint, ItemArea::TakeBack,
     0, 3, 10},
}};

// The row of a kind, or nullptr (ItemType::None).
constexpr const ItemInfo* find(ItemType kind) {
    for (const ItemInfo& item : kItems) {
        if (item.kind == kind) {
            return &item;
        }
    }
    return nullptr;
}

// The name of a kind in stored keys: its row's key, "None" for a kind without a row.
constexpr const char* itemTypeName(ItemType kind) {
    const ItemInfo* item = find(kind);
    return item != nullptr ? item->key : "None";
}

}  // namespace items
