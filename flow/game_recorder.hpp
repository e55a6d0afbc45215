#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "common/game_enums.hpp"
#include "common/single_instance.hpp"
#include "core/grid.hpp"
#include "core/play.hpp"
#include "core/session.hpp"
#include "records/record.hpp"

// Who a game is: the seed its first board is drawn from and the id its ranking row is kept
// under. A game continued after an advertisement keeps its id and draws a fresh board from a
// seed that follows from the first (records::laterSeed), as a saved game's new columns do when it
// goes on.
struct GameIdentity {
    std::uint64_t seed = 0;
    records::GameId id = 0;
};

// Keeps the record of the game in play (records/FORMAT.md): the flow and the board tell it every
// input as they resolved it, in the frame it took effect. It also hands each board its seed, so
// that the record alone replays the game. A plain object made on first use.
class GameRecorder {
  public:
    GameRecorder() = default;
    GameRecorder(const GameRecorder&) = delete;
    GameRecorder& operator=(const GameRecorder&) = delete;
    ~GameRecorder() { awaitWrites(); }

    static GameRecorder& Instance();

    // The identity the next new game takes (a ranked game's seed and id from a score service);
    // without one a new game makes its own from the run's seeds.
    void setNextGame(GameIdentity identity) { next_ = identity; }

    // A new game of `mode` starts in this frame: the board's random source and the shakes are
    // seeded for it and its record begins.
    GameIdentity beginGame(std::int32_t mode);
    // A lost game goes on after a watched advertisement, on a fresh board whose seed follows
    // from the game's first (records::laterSeed).
    void continueAfterAd();
    // A saved game goes on: `saved` is its record so far, ending with the leave of `score` on
    // `board` (the saved game's own). Empty, unreadable or of another game (a build without
    // records saved a later game and left the record beside it): the game goes on unrecorded
    // under a new id. `items` are the items held now.
    void resumeSaved(std::span<const std::uint8_t> saved, const core::ItemStock& items,
                     std::int32_t score, const core::Board& board);

    // For a replay of a record: the next continue draws its board from `seed`; a saved game goes
    // on at once, in the same run, from `seed` with the items given; nothing is ranked.
    void setNextBoardSeed(std::uint64_t seed) { nextBoardSeed_ = seed; }
    void resumeInPlace(std::uint64_t seed, const core::ItemStock& items);
    void rankNothing() { rankNothing_ = true; }

    // Inputs, while a game is recorded.
    void move(const core::Move& move);
    void reward(ItemType item, bool watched);
    // The countdown took a second; `heldFrames` of it the game was held by an advertisement.
    void tick(std::uint32_t heldFrames);
    // The countdown stands still (true) or runs again (false); only changes are kept.
    void countdownHeld(bool holding);
    void keyL();
    void giveUp();
    // The take-back item went back before the last removal.
    void undo();

    // The game ended in this frame with `score` on `board`. True when the end is news for the
    // ranking: the first end of the game or the first since it was continued; false for an end
    // raised again (the L key on the game-over card or the menu) or without a game.
    bool ended(std::int32_t score, const core::Board& board);
    // The game is left and saved with `score` on `board`: its record so far, to be kept with the
    // saved game (empty when it is not recorded). Nothing more is recorded until a resume.
    std::vector<std::uint8_t> left(std::int32_t score, const core::Board& board);

    // The game screen was left for the menu: a game still in play (one that could not be
    // saved) is over for good and records nothing more.
    void leftToMenu() {
        if (!over_) {
            left_ = true;
        }
    }

    // Whether a game is recorded and still runs (not over, not left).
    bool inPlay() const { return recording_ && !over_ && !left_; }
    // The id of the game in play or last played (0 before any).
    records::GameId gameId() const { return record_.gameId; }
    // The ranking row's id: the game id in hexadecimal.
    std::string gameIdText() const;
    const records::Record& record() const { return record_; }
    bool recording() const { return recording_; }
    // Whether a recorded game has ended (its record holds its result).
    bool finished() const { return recording_ && over_ && endReported_; }

    // Finished records are written to `folder` (one file per game, named by its id) on a
    // thread of their own; none when not set.
    void keepFinishedIn(std::optional<std::filesystem::path> folder) {
        keepIn_ = std::move(folder);
    }
    // Waits until every record handed to a writer is on disk.
    void awaitWrites();

  private:
    std::int64_t frameNow() const;
    void add(records::Event event);
    // Seeds the board's random source and the shakes for a board of `seed`.
    static void seedBoard(std::uint64_t seed);
    void keepFinished();
    void addResume(std::uint64_t seed, const core::ItemStock& items);
    // The seed of the recorded game's next later board (a continue or a resume), which follows
    // from its first seed; none for a game not recorded.
    std::optional<std::uint64_t> followingSeed() const;

    std::optional<GameIdentity> next_;
    std::optional<std::uint64_t> nextBoardSeed_;
    bool rankNothing_ = false;
    records::Record record_;
    bool recording_ = false;
    bool over_ = false;
    bool left_ = false;
    // The game's end was reported to the ranking (reset by a continue).
    bool endReported_ = false;
    bool countdownHolding_ = false;
    // Game frames: frameBase_ at the engine frame sessionStart_.
    std::int64_t frameBase_ = 0;
    std::int64_t sessionStart_ = 0;
    std::optional<std::filesystem::path> keepIn_;
    // The threads writing finished records; joined by awaitWrites and when the recorder goes.
    // (Only a program with a folder to write to starts one; the page never does.)
    std::vector<std::thread> writers_;
    std::shared_ptr<std::atomic<int>> writeFailures_ = std::make_shared<std::atomic<int>>(0);

    static single_instance::Plain<GameRecorder> instance;
};
