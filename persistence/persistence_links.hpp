#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "persistence/save_info.hpp"

// What the saved game and the settings ask of the layers above them, which persistence does not
// include: the game in play and its board and score (to save it), and the music player (to
// follow the music switch). The scene fills these in before anything plays
// (scene/layer_links.cpp); an empty one throws std::bad_function_call, so a missing link shows
// at once.
struct PersistenceLinks {
    // The game in play is a Time game (never saved).
    std::function<bool()> timeAttack;
    // The board as the game shows it once a push still due has run; nothing when no board was
    // ever made.
    std::function<std::optional<BallInfoGrid>()> boardToSave;
    std::function<std::int32_t()> score;
    // The record of the game being saved, up to this save (empty when it has none). Called
    // after boardToSave. Optional: without it games are saved without a record.
    std::function<std::vector<std::uint8_t>()> recordToSave = [] {
        return std::vector<std::uint8_t>{};
    };
    // The music switch changed: on restarts the last track, off stops the music.
    std::function<void(bool on)> musicSwitched;
};

// The persistence layer's links, one set for the process.
PersistenceLinks& persistenceLinks();
