#include "records/verifier.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "common/items.hpp"
#include "common/modes.hpp"
#include "core/play.hpp"
#include "core/rules.hpp"
#include "core/saturating.hpp"
#include "core/session.hpp"
#include "engine/random.hpp"
#include "records/record.hpp"

namespace records {
namespace {

// An advertisement card may hold the game for at most this long within one second of the
// countdown (10 minutes); a longer claim is no card the game shows.
constexpr std::uint32_t kMostHeldFrames = 10 * 60 * 30;

enum class Phase { before, running, over, left };

// The item table's row of a kind the record names (0 the bomb, 1 the row item).
const items::ItemInfo& itemRow(core::ItemKind kind) {
    switch (kind) {
        case core::ItemKind::Bomb:
            return *items::find(ItemType::Bomb);
        case core::ItemKind::Row:
            return *items::find(ItemType::Horizontal);
        case core::ItemKind::Undo:
            break;
    }
    return *items::find(ItemType::Undo);
}

// The most removals a take-back can go back through: the board keeps that many earlier boards.
constexpr std::size_t kMostTakeBacks = 20;

// One game replayed with the rules alone.
class Replay {
  public:
    // `mode` is the record's row of the mode table (the reader refuses numbers without one).
    Replay(const Record& record, const modes::ModeInfo& mode, LaterSeeds later)
        : record_(record), colours_(mode.colours), timed_(modes::timed(mode)), later_(later) {}

    // Plays every event; the first input that the game could not have made stops it.
    std::optional<std::string> run() {
        for (std::size_t i = 0; i < record_.events.size(); ++i) {
            index_ = i;
            if (auto fault = play(record_.events[i])) {
                return "event " + std::to_string(i) + " (frame " +
                       std::to_string(record_.events[i].frame) + "): " + *fault;
            }
            frames_ = record_.events[i].frame;
        }
        if (phase_ == Phase::running || phase_ == Phase::before) {
            return std::string("the record ends while its game still runs");
        }
        return std::nullopt;
    }

    std::int32_t score() const { return score_; }
    const core::Board& board() const { return board_; }
    std::uint64_t firstSeed() const { return firstSeed_; }
    std::int64_t frames() const { return frames_; }
    bool laterSeedsFollow() const { return laterSeedsFollow_; }

  private:
    using Fault = std::optional<std::string>;

    Fault play(const Event& e) {
        switch (e.kind) {
            case EventKind::start:
                if (phase_ != Phase::before) {
                    return "a second start";
                }
                firstSeed_ = e.seed;
                items_ = {};
                items_.counts = {itemRow(core::ItemKind::Bomb).perGame,
                                 itemRow(core::ItemKind::Row).perGame,
                                 itemRow(core::ItemKind::Undo).perGame};
                freshBoard(e);
                return std::nullopt;
            case EventKind::group:
            case EventKind::bomb:
            case EventKind::row:
                return move(e);
            case EventKind::reward:
                if (phase_ != Phase::running) {
                    return "an advertisement reward outside a game";
                }
                items_.reward(static_cast<core::ItemKind>(e.item), e.watched,
                              itemRow(static_cast<core::ItemKind>(e.item)).perReward);
                rewardSinceAnchor_ = true;
                return std::nullopt;
            case EventKind::tick:
                return tick(e);
            case EventKind::undo:
                takeBack(e);
                return std::nullopt;
            case EventKind::hold:
                if (!countdownRuns() || holding_) {
                    return "a hold without a running countdown";
                }
                if (e.frame != anchor_) {
                    return "a hold between the countdown's seconds";
                }
                holding_ = true;
                holdFrame_ = e.frame;
                return std::nullopt;
            case EventKind::release:
                if (!countdownRuns() || !holding_) {
                    return "a release without a hold";
                }
                holding_ = false;
                anchor_ = e.frame;
                rewardSinceAnchor_ = false;
                return std::nullopt;
            case EventKind::keyL:
            case EventKind::giveUp:
                // The game ends only once; later presses change nothing.
                if (phase_ == Phase::running) {
                    return end(e.frame);
                }
                return std::nullopt;
            case EventKind::continued:
                if (phase_ != Phase::over) {
                    return "a continue while no game is over";
                }
                if (auto fault = laterBoard(e)) {
                    return fault;
                }
                freshBoard(e);
                return std::nullopt;
            case EventKind::leave:
                if (phase_ != Phase::running || timed_) {
                    return "a game left that could not be saved";
                }
                if (e.score != score_ || e.digest != boardDigest(board_)) {
                    return "the saved board or score differs from the one played (score " +
                           std::to_string(score_) + ", saved " + std::to_string(e.score) + ")";
                }
                phase_ = Phase::left;
                return std::nullopt;
            case EventKind::resume:
                if (phase_ != Phase::left) {
                    return "a resume without a saved game";
                }
                if (auto fault = laterBoard(e)) {
                    return fault;
                }
                draws_.reseed(e.seed);
                items_.counts = {e.bombs, e.rows, e.undos};
                items_.rewardTaken = {(e.rewardFlags & 1u) != 0, (e.rewardFlags & 2u) != 0,
                                      (e.rewardFlags & 4u) != 0};
                takeBacks_.clear();
                phase_ = Phase::running;
                return std::nullopt;
        }
        return "an event of no known kind";
    }

    // A continue or a resume: whether its seed is the one that follows from the first, which
    // only the rule `derived` insists on.
    Fault laterBoard(const Event& e) {
        ++laterBoards_;
        if (e.seed == laterSeed(firstSeed_, laterBoards_)) {
            return std::nullopt;
        }
        laterSeedsFollow_ = false;
        if (later_ == LaterSeeds::derived) {
            return std::string(e.kind == EventKind::continued ? "a continue" : "a resume") +
                   " drawn from seed " + std::to_string(e.seed) +
                   ", not from the one that follows from the game's first seed";
        }
        return std::nullopt;
    }

    // Whether the stand-still ends later in the frame of the event being played: the countdown
    // runs again, or the game ends (the L key, giving up) before the countdown looks again.
    bool releasedInFrame(std::int64_t frame) const {
        for (std::size_t i = index_ + 1; i < record_.events.size(); ++i) {
            const Event& later = record_.events[i];
            if (later.frame != frame) {
                return false;
            }
            if (later.kind == EventKind::release || later.kind == EventKind::keyL ||
                later.kind == EventKind::giveUp) {
                return true;
            }
        }
        return false;
    }

    // A tap in the frame a pause or dialog closed comes before the countdown's look of that
    // frame; so does a tap strictly inside a stand-still only when the pause was closed then.
    bool heldBack(std::int64_t frame) const {
        return holding_ && frame > holdFrame_ && !releasedInFrame(frame);
    }

    bool countdownRuns() const { return timed_ && phase_ == Phase::running; }

    // A new board from the event's seed: 11 columns of 15 draws, column 0 first, each bottom up.
    void freshBoard(const Event& e) {
        draws_.reseed(e.seed);
        board_ = dealBoard(draws_, colours_);
        phase_ = Phase::running;
        takeBacks_.clear();
        remaining_ = core::kStartSeconds;
        anchor_ = e.frame;
        holding_ = false;
        rewardSinceAnchor_ = false;
        // A fresh board can hold no move only by a freak of the draws; the game ends then at
        // its first check, which comes with a move, so the board plays on until one.
    }

    Fault move(const Event& e) {
        // Taps reach no board once its game is over or while the countdown stands still for a
        // pause or a dialog over the board: the game drops them, and so does the replay. Taps
        // come before frame tasks, so a tap in the frame the pause closed comes before the
        // countdown's release of that frame.
        if (phase_ != Phase::running) {
            return std::nullopt;
        }
        const bool heldAtTap = heldBack(e.frame);
        const core::Cell cell = cellOf(e.cell);
        if (board_.colour(cell.column, cell.row) == core::kEmpty) {
            return std::nullopt;  // no ball there to tap
        }
        core::Move m{core::Move::Kind::Group, cell};
        std::optional<core::ItemKind> used;
        if (e.kind != EventKind::group) {
            const core::ItemKind item =
                e.kind == EventKind::bomb ? core::ItemKind::Bomb : core::ItemKind::Row;
            // With none held the button arms nothing: the tap plays the group.
            if (items_.canArm(item)) {
                used = item;
                m.kind =
                    item == core::ItemKind::Bomb ? core::Move::Kind::Bomb : core::Move::Kind::Row;
            }
        }
        // Drawn from a copy of the source: a tap the game did not take draws nothing.
        engine::RandomStream draws = draws_;
        const core::Outcome out = playDrawing(board_, m, colours_, draws);
        // Under a stand-still the tap counts only when it ended the game itself, in the frame
        // the pause closed (the countdown then stops before it could look again).
        if (heldAtTap && (out.removed.empty() || out.movesLeft)) {
            return std::nullopt;
        }
        // An item is spent by its tap, whether or not it removed anything.
        if (used) {
            items_.use(*used);
        }
        if (out.removed.empty()) {
            return std::nullopt;
        }
        draws_ = draws;
        // What a take-back restores: the board, the score, the seconds this removal added and
        // the item it used.
        TakeBack back{board_, score_, 0, used};
        if (timed_) {
            const std::int32_t before = remaining_;
            remaining_ = core::refilledTime(remaining_, out.timeBonus);
            back.refill = remaining_ - before;
        }
        takeBacks_.push_back(back);
        if (takeBacks_.size() > kMostTakeBacks) {
            takeBacks_.erase(takeBacks_.begin());
        }
        score_ = saturatingAdd(score_, out.points);
        board_ = out.board;
        if (!out.movesLeft) {
            return end(e.frame);
        }
        return std::nullopt;
    }

    // The take-back item goes back before the last removal, as the game does: only in a game
    // that runs, with one held and a removal to go back through; otherwise nothing happens and
    // nothing is spent. The board's new balls are not drawn again: the source goes on.
    void takeBack(const Event& e) {
        if (phase_ != Phase::running ||
            (holding_ && e.frame > holdFrame_ && !releasedInFrame(e.frame)) ||
            !items_.canArm(core::ItemKind::Undo) || takeBacks_.empty()) {
            return;
        }
        const TakeBack back = takeBacks_.back();
        takeBacks_.pop_back();
        board_ = back.board;
        score_ = back.score;
        if (back.refill > 0) {
            remaining_ = std::max(1, remaining_ - back.refill);
        }
        if (back.used) {
            items_.counts[core::ItemStock::at(*back.used)] += 1;
        }
        items_.use(core::ItemKind::Undo);
    }

    Fault tick(const Event& e) {
        if (!countdownRuns()) {
            return "a tick without a running countdown";
        }
        if (holding_) {
            return "a tick while the countdown stands still";
        }
        if (e.heldFrames > 0 && (!rewardSinceAnchor_ || e.heldFrames > kMostHeldFrames)) {
            return "a second held without an advertisement";
        }
        if (e.frame != anchor_ + core::kTickFrames + e.heldFrames) {
            return "a tick " + std::to_string(e.frame - anchor_) + " frames after the last";
        }
        remaining_ = saturatingSub(remaining_, 1);
        anchor_ = e.frame;
        rewardSinceAnchor_ = false;
        if (remaining_ <= 0) {
            return end(e.frame);
        }
        return std::nullopt;
    }

    // The game ends; in a Time game the countdown must not have owed a tick by then.
    Fault end(std::int64_t frame) {
        if (countdownRuns() && !holding_) {
            const std::int64_t late = frame - anchor_;
            if (late > core::kTickFrames &&
                !(rewardSinceAnchor_ && late <= core::kTickFrames + kMostHeldFrames)) {
                return "the countdown missed a tick before the end";
            }
        }
        phase_ = Phase::over;
        return std::nullopt;
    }

    const Record& record_;
    const std::int32_t colours_;
    const bool timed_;
    const LaterSeeds later_;
    struct TakeBack {
        core::Board board;
        std::int32_t score = 0;
        std::int32_t refill = 0;
        std::optional<core::ItemKind> used;
    };

    engine::RandomStream draws_;
    std::vector<TakeBack> takeBacks_;
    core::Board board_;
    core::ItemStock items_;
    Phase phase_ = Phase::before;
    std::int32_t score_ = 0;
    std::int32_t remaining_ = core::kStartSeconds;
    std::int64_t anchor_ = 0;
    std::int64_t holdFrame_ = 0;
    bool holding_ = false;
    bool rewardSinceAnchor_ = false;
    std::uint64_t firstSeed_ = 0;
    // Continues and resumes so far, and whether each drew from the seed that follows.
    std::uint64_t laterBoards_ = 0;
    bool laterSeedsFollow_ = true;
    std::int64_t frames_ = 0;
    std::size_t index_ = 0;
};

}  // namespace

Verification verify(std::span<const std::uint8_t> bytes, LaterSeeds later) {
    Verification v;
    Decoded decoded = decode(bytes);
    if (!decoded.record) {
        v.verdict = Verdict::damaged;
        v.message = "damaged record: " + decoded.error;
        return v;
    }
    const Record& record = *decoded.record;
    v.mode = record.mode;
    v.gameId = record.gameId;
    v.recordedScore = record.finalScore;
    if (record.events.empty() || record.events.front().kind != EventKind::start) {
        v.verdict = Verdict::mismatch;
        v.message = "the record does not begin with the start of a game";
        return v;
    }
    const modes::ModeInfo* mode = modes::find(record.mode);
    if (mode == nullptr) {
        v.verdict = Verdict::damaged;
        v.message = "damaged record: mode " + std::to_string(record.mode) + " does not exist";
        return v;
    }
    Replay replay(record, *mode, later);
    const std::optional<std::string> fault = replay.run();
    v.score = replay.score();
    v.seed = replay.firstSeed();
    v.frames = replay.frames();
    v.laterSeedsFollow = replay.laterSeedsFollow();
    if (fault) {
        v.verdict = Verdict::mismatch;
        v.message = *fault;
        return v;
    }
    if (replay.score() != record.finalScore) {
        v.verdict = Verdict::mismatch;
        v.message = "the replay scores " + std::to_string(replay.score()) + ", the record says " +
                    std::to_string(record.finalScore);
        return v;
    }
    if (boardDigest(replay.board()) != record.finalDigest) {
        v.verdict = Verdict::mismatch;
        v.message = "the replay ends on another board";
        return v;
    }
    v.verdict = Verdict::ok;
    v.message = "the record replays to its score " + std::to_string(replay.score());
    return v;
}

core::Outcome playDrawing(const core::Board& board, const core::Move& move, std::int32_t colours,
                          engine::RandomStream& draws) {
    core::Outcome out = core::play(board, move, colours, {});
    if (out.push.incoming > 0) {
        std::array<core::Colour, static_cast<std::size_t>(core::kCells)> incoming{};
        const auto wanted =
            std::min(static_cast<std::size_t>(out.push.incoming * core::kRows), incoming.size());
        for (std::size_t i = 0; i < wanted; ++i) {
            incoming[i] = draws.range(0, colours);
        }
        out = core::play(board, move, colours, std::span(incoming).first(wanted));
    }
    return out;
}

int exitStatus(Verdict verdict) {
    switch (verdict) {
        case Verdict::ok:
            return 0;
        case Verdict::mismatch:
            return 4;
        case Verdict::damaged:
            return 2;
    }
    return 2;
}

}  // namespace records
