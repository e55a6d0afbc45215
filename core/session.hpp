#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/rules.hpp"

// The rules of a game around its board, as plain data: the items a player holds and their
// advertisement refills, and the Time countdown counted in frames.
namespace core {

// The boost items a player holds: a new game hands out some of each (the item table says how
// many); once per kind and game a watched advertisement adds more, offered only when none of
// the kind is left.
enum class ItemKind : std::uint8_t { Bomb = 0, Row = 1, Undo = 2 };
inline constexpr std::size_t kItemKinds = 3;

struct ItemStock {
    std::array<std::int32_t, kItemKinds> counts{};
    std::array<bool, kItemKinds> rewardTaken{};

    static constexpr std::size_t at(ItemKind kind) { return static_cast<std::size_t>(kind); }
    // An item can be armed only while one is held.
    constexpr bool canArm(ItemKind kind) const { return counts[at(kind)] > 0; }
    constexpr void use(ItemKind kind) {
        if (canArm(kind)) {
            --counts[at(kind)];
        }
    }
    // The outcome of the advertisement offered for `kind`: whether it granted the refill. The
    // offer exists only with none held and the reward not yet taken; a skipped one grants
    // nothing and stays offered.
    constexpr bool reward(ItemKind kind, bool watched, std::int32_t perReward) {
        if (counts[at(kind)] > 0 || rewardTaken[at(kind)] || !watched) {
            return false;
        }
        counts[at(kind)] += perReward;
        rewardTaken[at(kind)] = true;
        return true;
    }
};

// The countdown ticks once a second of play, at 30 frames a second.
inline constexpr std::int64_t kFramesPerSecond = 30;
inline constexpr std::int64_t kTickFrames = kFramesPerSecond;

}  // namespace core
