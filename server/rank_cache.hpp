#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/board_cache.hpp"
#include "server/pg.hpp"
#include "server/requests.hpp"
#include "server/store.hpp"

namespace scores {

// A multiset of scores that tells how many are at least a given score. Sorted blocks of at
// most a few thousand: a change moves one block's tail, a count adds up block sizes.
class ScoreLadder {
  public:
    void insert(std::int64_t score);
    // Removes one copy of `score`; false when there is none.
    bool erase(std::int64_t score);
    std::int64_t countAtLeast(std::int64_t score) const;
    std::int64_t size() const { return size_; }
    void clear();

  private:
    static constexpr std::size_t kSplit = 2048;
    std::size_t blockFor(std::int64_t score) const;
    // Ascending within and across blocks; no block is empty.
    std::vector<std::vector<std::int64_t>> blocks_;
    std::int64_t size_ = 0;
};

// A player as the cache keys them: the 16 bytes of their UUID.
struct PlayerKey {
    std::uint64_t hi = 0;
    std::uint64_t lo = 0;
    bool operator==(const PlayerKey&) const = default;
};
// nullopt for text that is not a UUID.
std::optional<PlayerKey> playerKey(std::string_view uuidText);

// Where a game stands on the boards of its mode, as the rank cache placed it.
struct Placement {
    std::int64_t places[kSpanCount] = {0, 0, 0};
    // The span's stored best of the player is below the score, as far as anything committed
    // shows: its row must be written. False only when a committed best already covers it.
    bool raise[kSpanCount] = {true, true, true};
};

// Each player's best of every board in memory (four modes; all time, this week, today), so that
// a game's place is a count in memory instead of a count of rows inside the write. Boards are
// loaded from PostgreSQL on first use and when their span rolls over, and follow the change
// notices every writer sends with its commit (the instance's own as well as every other's).
//
// What a place means: 1 + the number of other players whose best on that board is at least
// the score. For this instance's own games it counts every game committed or being committed
// here before it, in the order they were placed; games of other instances count once their
// notice has arrived (normally a few milliseconds after their commit). While the notices do
// not arrive (the listening connection is down) places lag the other instances' games; the
// boards are loaded afresh once it is back.
class RankCache : public NoticeFollower {
  public:
    RankCache() = default;
    RankCache(const RankCache&) = delete;
    RankCache& operator=(const RankCache&) = delete;

    // Places an accepted game after everything placed before it and counts its score as the
    // player's best at once (pending its commit), so that the next game placed sees it.
    // Loads a board it does not hold through `c`. Throws pg::Unavailable when it cannot.
    Placement place(pg::Connection& c, const NewSubmission& game);
    // The game placed before is committed: its score is a stored best now.
    void committed(const NewSubmission& game);
    // A placed game was not stored, or may not have been: its mode's boards are loaded afresh
    // before their next use, so that nothing uncommitted stays counted.
    void uncertain(int mode);

    // The boards' change notices (called on the listening thread).
    void listening(pg::Connection& c) override;
    void notice(std::string_view payload) override;
    void deaf() override;

    // The players held on a board, and the boards read from the database so far, for tests.
    std::int64_t held(int mode, int span) const;
    std::int64_t loads() const { return loads_.load(); }

  private:
    struct Entry {
        std::int64_t committed = -1;  // the best known to be stored; -1: none
        std::int64_t counted = -1;    // what the ladder counts: committed or pending, the higher
    };
    struct PlayerHash {
        std::size_t operator()(const PlayerKey& k) const {
            return k.hi ^ (k.lo * 0x9e3779b97f4a7c15ULL);
        }
    };
    struct Board {
        std::int64_t spanStartMs = -1;
        bool loaded = false;
        bool stale = false;  // load afresh before the next use
        std::unordered_map<PlayerKey, Entry, PlayerHash> players;
        ScoreLadder ladder;
        void raise(const PlayerKey& player, std::int64_t score, bool isCommitted);
        void remove(const PlayerKey& player);
        std::int64_t place(const PlayerKey& player, std::int64_t score) const;
    };
    struct Slot {
        mutable std::mutex mutex;
        Board board;
    };
    Slot& slot(int mode, int span) {
        return slots_[static_cast<std::size_t>(mode * kSpanCount + span)];
    }
    void load(pg::Connection& c, int mode, int span, std::int64_t spanStartMs, Board& into);
    void applyBest(int mode, const PlayerKey& player, std::int64_t score, std::int64_t atMs);
    void markStale(int mode);

    std::array<Slot, kModeCount * kSpanCount> slots_;
    std::atomic<std::int64_t> loads_{0};
};

}  // namespace scores
