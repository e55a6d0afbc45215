#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "core/play.hpp"
#include "engine/random.hpp"

// Checks a game record (records/FORMAT.md): the game is played again from its seeds with the
// board's rules alone (no scene, no window, no sound, no store) and the score it reaches is
// compared with the one the record ends with. Safe to call from any thread: it keeps no state
// between calls. A score server links this library alone.
namespace records {

enum class Verdict {
    // The record is whole and its games replay to the score and the board it ends with.
    ok,
    // The record is whole, but replaying it reaches another score or board, or it holds an input
    // the game could not have taken in that order (frames going backwards, a move after the end,
    // a continue while the game runs...). `message` says which event.
    mismatch,
    // The bytes are no record this build reads: too large, truncated, a wrong check sum, an
    // unknown format or rules version, a count or value out of range. Nothing of it is replayed.
    damaged,
};

// Which seeds a record's later boards (its continues and resumes) may be drawn from.
enum class LaterSeeds {
    // Any the record names: the game's own check, which must go on verifying the records of games
    // played while the game chose those seeds itself (kept records, saved games).
    any,
    // Only the ones that follow from the first seed (`laterSeed`): a score service's check, which
    // issued the first seed and must not take a later board the player picked. Another seed is a
    // mismatch.
    derived,
};

struct Verification {
    Verdict verdict = Verdict::damaged;
    // What the replay reached (0 for a damaged record) and what the record says.
    std::int32_t score = 0;
    std::int32_t recordedScore = 0;
    // The mode number as stored (0 Easy, 1 Normal, 2 Hard, 3 Time).
    std::int32_t mode = 0;
    // The seed of the game's first board and the game's identity.
    std::uint64_t seed = 0;
    std::uint64_t gameId = 0;
    // Frames the game ran for, up to its last event.
    std::int64_t frames = 0;
    // Whether the seed of every later board replayed is laterSeed(seed, its index); true for a
    // record without continues or resumes.
    bool laterSeedsFollow = true;
    // One line for a person: what matched, or the first thing that did not (it quotes no more
    // than a few values of the record).
    std::string message;
};

// The largest record read; a larger one is refused at once as damaged.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 20;

// Replays the record in `bytes`, its later boards drawn from the seeds `later` allows.
Verification verify(std::span<const std::uint8_t> bytes, LaterSeeds later = LaterSeeds::any);

// A move played as the game plays it: the new columns it brings in take their colours from
// `draws`, as many as they need (nothing is drawn when none come in).
core::Outcome playDrawing(const core::Board& board, const core::Move& move, std::int32_t colours,
                          engine::RandomStream& draws);

// The exit status of `colorballs --verify` for a verdict: 0 ok, 4 mismatch, 2 damaged.
int exitStatus(Verdict verdict);

}  // namespace records
