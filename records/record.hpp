#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/grid.hpp"
#include "engine/random.hpp"

// A game record in memory and its stored form (records/FORMAT.md): the mode, the game's
// identity, every input that reached the rules with its frame, and the result.
namespace records {

using GameId = std::uint64_t;

inline constexpr std::uint8_t kFormatVersion = 1;
inline constexpr std::uint64_t kRulesVersion = 1;
inline constexpr std::size_t kMaxEvents = 1'000'000;
inline constexpr std::int64_t kMaxFrame = std::int64_t{1} << 31;

enum class EventKind : std::uint8_t {
    start = 1,
    group = 2,
    bomb = 3,
    row = 4,
    reward = 5,
    tick = 6,
    hold = 7,
    release = 8,
    keyL = 9,
    giveUp = 10,
    continued = 11,
    leave = 12,
    resume = 13,
    undo = 14,
};

struct Event {
    std::int64_t frame = 0;
    EventKind kind = EventKind::start;
    // start, continued, resume: the seed of the board's new balls from here on.
    std::uint64_t seed = 0;
    // group, bomb, row: the cell, column * 15 + row.
    std::uint8_t cell = 0;
    // reward: the item (0 bomb, 1 row, 2 undo) and whether the advertisement was watched to the
    // end.
    std::uint8_t item = 0;
    bool watched = false;
    // tick: frames of that second during which the game was held (an advertisement card).
    std::uint32_t heldFrames = 0;
    // leave: the board and score saved.
    std::uint64_t digest = 0;
    std::int32_t score = 0;
    // resume: the items held and the rewards taken (bit 0 bomb, bit 1 row, bit 2 undo).
    std::int32_t bombs = 0;
    std::int32_t rows = 0;
    std::int32_t undos = 0;
    std::uint8_t rewardFlags = 0;

    friend bool operator==(const Event&, const Event&) = default;
};

struct Record {
    std::int32_t mode = 0;
    GameId gameId = 0;
    std::vector<Event> events;
    std::int32_t finalScore = 0;
    std::uint64_t finalDigest = 0;

    friend bool operator==(const Record&, const Record&) = default;
};

constexpr std::uint8_t cellByte(core::Cell c) {
    return static_cast<std::uint8_t>(c.column * core::kRows + c.row);
}
constexpr core::Cell cellOf(std::uint8_t byte) {
    return {byte / core::kRows, byte % core::kRows};
}

// The seed a game's later board draws from: the `index`-th continue or resume of a game (counted
// from 1, continues and resumes together, in the record's order) draws from laterSeed(the seed
// of the game's first board, index). A fixed mix of the two, so that every board of a game
// follows from its first seed, which a score service issues for a ranked game: no later board
// can be picked by trying seeds.
constexpr std::uint64_t laterSeed(std::uint64_t firstSeed, std::uint64_t index) {
    const auto mix = [](std::uint64_t z) {
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    };
    return mix(mix(firstSeed ^ 0x3c6ef372fe94f82bull) + index * 0x9e3779b97f4a7c15ull);
}

// The board a start or a continue of `seed` deals in a game of `colours` colours: 11 columns of
// 15 draws of the board's source, column 0 first, each from the bottom up.
core::Board freshBoard(std::uint64_t seed, std::int32_t colours);
// The same from a source seeded already, which goes on after the board's draws.
core::Board dealBoard(engine::RandomStream& draws, std::int32_t colours);

// The digest of a board as the format defines it (FNV-1a over the cells).
std::uint64_t boardDigest(const core::Board& board);

// The stored form of a record.
std::vector<std::uint8_t> encode(const Record& record);

// Reads a stored record: the record, or what is wrong with the bytes (a short message that
// quotes no more than a number or two of them). Never reads past the bytes.
struct Decoded {
    std::optional<Record> record;
    std::string error;
};
Decoded decode(std::span<const std::uint8_t> bytes);

}  // namespace records
