#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "common/game_enums.hpp"
#include "core/play.hpp"
#include "engine/math.hpp"

class ColoredBall;
namespace engine {
class GameObject;
}

// What the board asks of the layers above it, which it does not include: the game flow (the
// mode, the score, the countdown, the armed item, the end of the game) and the pools its balls
// and removal effects come from. The scene fills these in before anything plays
// (scene/layer_links.cpp); an empty one throws std::bad_function_call, so a missing link shows
// at once.
struct BoardLinks {
    // The game in play is a Time game.
    std::function<bool()> timeAttack;
    std::function<void(std::int32_t seconds)> addTime;
    std::function<void(std::int32_t points)> addScore;
    // A removal begins: the board before it is on the stack, its points and seconds not yet
    // counted, its item not yet used (so the game can take it back).
    std::function<void()> removalBegins;
    // No two balls of one colour touch any more.
    std::function<void()> gameOver;
    // The kind of the item armed for the next tap, nothing when none is; and disarming it.
    std::function<std::optional<ItemType>()> armedItem;
    std::function<void()> disarmItem;
    // A tap the board takes, as the move it makes, told before the move is played (the game's
    // record keeps it). Optional: nothing listens by default.
    std::function<void(const core::Move&)> movePlayed = [](const core::Move&) {};
    // A free ball from the pool, switched on; nullptr when none can be made.
    std::function<ColoredBall*()> takeBall;
    // A pooled effect of that kind, playing under `parent` at `position` (canvas).
    std::function<void(EffectType kind, engine::GameObject* parent, engine::Vec2 position)>
        playEffect;
};

// The board's links, one set for the process.
BoardLinks& boardLinks();
