/*
 * Turns a game into a list of frame-stamped events, closed by a final score and a digest of the
 * last board. A start, a continue or a resume picks a seed and gives it to both the record and the
 * board's random source. Inputs are then appended only while recording_ is set and over_ and left_
 * are not. A game stops either in ended, which tells the caller whether to rank it, or in left,
 * whose encoded bytes resumeSaved later checks and extends. Finished records go to disk on writer
 * threads that awaitWrites joins.
 */
#include "flow/game_recorder.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/time.hpp"
#include "engine/tween.hpp"
#include "flow/flow_links.hpp"

single_instance::Plain<GameRecorder> GameRecorder::instance;

namespace {

// A game's id from its seed when nobody gave one: the same seed makes the same id, so the same
// play makes the same record everywhere.
records::GameId idFor(std::uint64_t seed) {
    // Each step here can be undone (xor, xor-shift, multiplication by an odd number), so two
    // different seeds never give the same id.
    std::uint64_t z = seed ^ 0x6a09e667f3bcc909ull;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Fields other than frame and kind keep their defaults; the caller fills in those its kind needs.
records::Event at(std::int64_t frame, records::EventKind kind) {
    records::Event e;
    e.frame = frame;
    e.kind = kind;
    return e;
}

}  // namespace

GameRecorder& GameRecorder::Instance() {
    return instance.get();
}

// Frames count on across a save: a game left at frame 900 and resumed at engine frame 5000 is at
// 930 when the engine reaches 5030. The clamp keeps the result from falling below frameBase_ if
// the engine's count is under sessionStart_.
std::int64_t GameRecorder::frameNow() const {
    return frameBase_ + std::max<std::int64_t>(0, engine::Time::frameCount() - sessionStart_);
}

// Drops the event silently when nothing is recorded, so callers such as addResume need no check of
// their own.
void GameRecorder::add(records::Event event) {
    if (recording_) {
        record_.events.push_back(event);
    }
}

void GameRecorder::seedBoard(std::uint64_t seed) {
    engine::Random::seedBoard(seed);
    engine::seedShakes(seed);
}

GameIdentity GameRecorder::beginGame(std::int32_t mode) {
    GameIdentity identity;
    const auto ranked = !next_ && flowLinks().rankedGame
                            ? flowLinks().rankedGame(mode)
                            : std::optional<std::pair<std::uint64_t, std::uint64_t>>();
    // An identity set beforehand serves one game only and wins over the score service, which is
    // then not even asked.
    if (next_) {
        identity = *next_;
        next_.reset();
    } else if (ranked) {
        // A ranked game: the seed and the id come from the score service.
        identity.seed = ranked->first;
        identity.id = ranked->second;
    } else {
        identity.seed = engine::Random::nextBoardSeed();
        identity.id = idFor(identity.seed);
    }
    // The board seed goes in before anything draws; the run's later boards follow from the run's
    // seed, never from this game's draws.
    const std::uint64_t seed = identity.seed;
    // The old record and all flags are cleared before the start event is added: add needs
    // recording_ set, and frameNow needs the new sessionStart_.
    record_ = {};
    record_.mode = mode;
    record_.gameId = identity.id;
    recording_ = true;
    over_ = false;
    left_ = false;
    endReported_ = false;
    countdownHolding_ = false;
    frameBase_ = 0;
    sessionStart_ = std::max<std::int64_t>(0, engine::Time::frameCount());
    records::Event start = at(0, records::EventKind::start);
    start.seed = seed;
    add(start);
    seedBoard(seed);
    return identity;
}

// Must be asked before the new continued or resume event is added, since that event would raise
// the count. With one continue and one resume already recorded, the next board takes
// laterSeed(first seed, 3).
std::optional<std::uint64_t> GameRecorder::followingSeed() const {
    if (!recording_ || record_.events.empty() ||
        record_.events.front().kind != records::EventKind::start) {
        return std::nullopt;
    }
    const auto later =
        std::count_if(record_.events.begin(), record_.events.end(), [](const auto& e) {
            return e.kind == records::EventKind::continued || e.kind == records::EventKind::resume;
        });
    return records::laterSeed(record_.events.front().seed, static_cast<std::uint64_t>(later) + 1);
}

void GameRecorder::continueAfterAd() {
    // The run's seed is drawn whatever the board takes, so that the run's later games keep the
    // seeds they would have had.
    const std::uint64_t runSeed = engine::Random::nextBoardSeed();
    // A recorded game's board follows from its first seed (a replay's from its record).
    const std::uint64_t seed = nextBoardSeed_.value_or(followingSeed().value_or(runSeed));
    // A seed set for a replay serves a single continue.
    nextBoardSeed_.reset();
    // Only a recorded game that has ended gets the event and is reopened, so its next end can be
    // ranked again; the board is seeded in either case.
    if (recording_ && over_) {
        records::Event e = at(frameNow(), records::EventKind::continued);
        e.seed = seed;
        add(e);
        over_ = false;
        endReported_ = false;
        countdownHolding_ = false;
    }
    seedBoard(seed);
}

void GameRecorder::resumeSaved(std::span<const std::uint8_t> saved, const core::ItemStock& items,
                               std::int32_t score, const core::Board& board) {
    // Drawn even when the record supplies the seed, so the run's sequence advances equally on both
    // paths.
    const std::uint64_t runSeed = engine::Random::nextBoardSeed();
    records::Decoded decoded = records::decode(saved);
    // The record must end with a leave whose score and board digest match the saved game;
    // otherwise it belongs to another game and extending it would give a false replay.
    const bool usable = decoded.record && !decoded.record->events.empty() &&
                        decoded.record->events.back().kind == records::EventKind::leave &&
                        decoded.record->events.back().score == score &&
                        decoded.record->events.back().digest == records::boardDigest(board);
    std::uint64_t seed = runSeed;
    if (usable) {
        record_ = std::move(*decoded.record);
        recording_ = true;
        // Frames go on from the leave event, so the time spent away is not counted.
        frameBase_ = record_.events.back().frame;
        // The new columns follow from the game's first seed, as every later board does.
        seed = followingSeed().value_or(runSeed);
    } else {
        if (!saved.empty()) {
            engine::logWarning(decoded.record
                                   ? std::string("the saved game's record is another game's")
                                   : "the saved game's record is unreadable: " + decoded.error);
        }
        // A game saved without a record cannot be proven: it plays on unrecorded, under an id
        // of its own so that its ranking row is its own.
        record_ = {};
        record_.gameId = idFor(runSeed);
        recording_ = false;
        frameBase_ = 0;
    }
    // Has to be set before addResume, which stamps its event through frameNow.
    sessionStart_ = std::max<std::int64_t>(0, engine::Time::frameCount());
    addResume(seed, items);
}

// Leaves frameBase_ and sessionStart_ alone, so the frame count runs on unbroken.
void GameRecorder::resumeInPlace(std::uint64_t seed, const core::ItemStock& items) {
    addResume(seed, items);
}

void GameRecorder::addResume(std::uint64_t seed, const core::ItemStock& items) {
    over_ = false;
    left_ = false;
    endReported_ = false;
    countdownHolding_ = false;
    records::Event e = at(frameNow(), records::EventKind::resume);
    e.seed = seed;
    e.bombs = items.counts[0];
    e.rows = items.counts[1];
    e.undos = items.counts[2];
    // One bit per item, in the order of the counts above: bomb and undo rewards taken, row reward
    // not, gives 1 | 4 = 5.
    e.rewardFlags =
        static_cast<std::uint8_t>((items.rewardTaken[0] ? 1 : 0) | (items.rewardTaken[1] ? 2 : 0) |
                                  (items.rewardTaken[2] ? 4 : 0));
    add(e);
    seedBoard(seed);
}

void GameRecorder::move(const core::Move& move) {
    if (!inPlay()) {
        return;
    }
    // Any move that is neither a bomb nor a row is recorded as a group.
    records::EventKind kind = records::EventKind::group;
    if (move.kind == core::Move::Kind::Bomb) {
        kind = records::EventKind::bomb;
    } else if (move.kind == core::Move::Kind::Row) {
        kind = records::EventKind::row;
    }
    records::Event e = at(frameNow(), kind);
    e.cell = records::cellByte(move.cell);
    add(e);
}

void GameRecorder::reward(ItemType item, bool watched) {
    if (!inPlay() ||
        (item != ItemType::Bomb && item != ItemType::Horizontal && item != ItemType::Undo)) {
        return;
    }
    records::Event e = at(frameNow(), records::EventKind::reward);
    // The codes follow the order of the item counts in addResume: 0 bomb, 1 row, 2 undo.
    e.item = item == ItemType::Bomb ? 0 : item == ItemType::Horizontal ? 1 : 2;
    e.watched = watched;
    add(e);
}

void GameRecorder::tick(std::uint32_t heldFrames) {
    if (!inPlay()) {
        return;
    }
    records::Event e = at(frameNow(), records::EventKind::tick);
    e.heldFrames = heldFrames;
    add(e);
}

void GameRecorder::countdownHeld(bool holding) {
    if (!inPlay() || holding == countdownHolding_) {
        return;
    }
    // Calls with true, true, false record one hold and one release.
    countdownHolding_ = holding;
    add(at(frameNow(), holding ? records::EventKind::hold : records::EventKind::release));
}

void GameRecorder::keyL() {
    if (inPlay()) {
        add(at(frameNow(), records::EventKind::keyL));
    }
}

void GameRecorder::undo() {
    if (inPlay()) {
        add(at(frameNow(), records::EventKind::undo));
    }
}

// Has to come before ended, as GiveUpGame does it: once over_ is set the event would be dropped.
void GameRecorder::giveUp() {
    if (inPlay()) {
        add(at(frameNow(), records::EventKind::giveUp));
    }
}

bool GameRecorder::ended(std::int32_t score, const core::Board& board) {
    // Does not ask for recording_, so a saved game that goes on unrecorded is still ranked under
    // its own id. An id of 0 means no game has begun.
    const bool inGame = !left_ && record_.gameId != 0 && !over_;
    if (!inGame) {
        return false;
    }
    over_ = true;
    countdownHolding_ = false;
    if (endReported_) {
        return false;
    }
    endReported_ = true;
    record_.finalScore = score;
    record_.finalDigest = records::boardDigest(board);
    if (recording_) {
        keepFinished();
    }
    // With rankNothing_ set the game still ends and its record is still kept, but the caller
    // submits no score.
    return !rankNothing_;
}

// The leave event has to stay the last one, because resumeSaved looks for it there; setting left_
// stops later inputs from following it.
std::vector<std::uint8_t> GameRecorder::left(std::int32_t score, const core::Board& board) {
    if (!inPlay()) {
        left_ = true;
        return {};
    }
    records::Event e = at(frameNow(), records::EventKind::leave);
    e.digest = records::boardDigest(board);
    e.score = score;
    add(e);
    left_ = true;
    record_.finalScore = score;
    record_.finalDigest = e.digest;
    return records::encode(record_);
}

std::string GameRecorder::gameIdText() const {
    // Sixteen hexadecimal digits and the terminator; an id of 255 gives "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(record_.gameId));
    return text;
}

void GameRecorder::keepFinished() {
    // Failures of earlier writes are told here, on the game's thread (the log is not shared).
    if (const int failed = writeFailures_->exchange(0); failed > 0) {
        engine::logWarning(std::to_string(failed) + " game record(s) could not be written to " +
                           (keepIn_ ? keepIn_->string() : std::string("their folder")));
    }
    if (!keepIn_) {
        return;
    }
    // Named by the id alone, so a game that is continued and ends again uses the same file name.
    const std::filesystem::path file = *keepIn_ / (gameIdText() + ".cbrec");
    engine::logInfo("game record kept in " + file.string());
    // Written beside and renamed into place, so a reader never sees half a record.
    writers_.emplace_back([file, bytes = records::encode(record_), failures = writeFailures_] {
        // The thread works on its own copies of the path and the encoded bytes and shares only the
        // atomic failure counter, so the game may change record_ meanwhile. An error from creating
        // the folder is not checked here; it shows when the file cannot be opened.
        std::error_code error;
        std::filesystem::create_directories(file.parent_path(), error);
        std::filesystem::path part = file;
        part += ".part";
        {
            std::ofstream out(part, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            // Also true when the file never opened. The failure is counted and told by the next
            // keepFinished.
            if (!out) {
                ++*failures;
                return;
            }
        }
        std::filesystem::rename(part, file, error);
        if (error) {
            ++*failures;
        }
    });
}

// Blocks the calling thread. The destructor relies on it, since destroying a std::thread that is
// still joinable ends the program.
void GameRecorder::awaitWrites() {
    for (std::thread& writer : writers_) {
        if (writer.joinable()) {
            writer.join();
        }
    }
    writers_.clear();
}
