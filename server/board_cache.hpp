#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>

#include "server/requests.hpp"

namespace scores {

namespace pg {
class Connection;
}

// Another follower of the boards' change notices (the rank cache), called on the board cache's
// listening thread. It must outlive the board cache that calls it.
class NoticeFollower {
  public:
    virtual ~NoticeFollower() = default;
    // Listening (again) on `c`: notices may have been missed before. What is read through `c`
    // here comes before every notice delivered after.
    virtual void listening(pg::Connection& c) = 0;
    virtual void notice(std::string_view payload) = 0;
    // Not listening any more: notices will be missed until `listening` again.
    virtual void deaf() = 0;
};

// The modes a change notice names: a bare mode number, best changes ("b MODE PLAYER SCORE
// MS", several joined by ';'), a deleted player ("d PLAYER": every mode), "*" or anything else
// (every mode). -1 for every mode.
int noticeMode(std::string_view payload);

// Each instance keeps the answer bodies of the twelve boards (four modes, three spans) and
// drops one as soon as PostgreSQL says its mode changed (LISTEN on the boards' channel; the
// writers notify inside their transaction, so the notice arrives once the change is committed,
// whichever instance made it). While the listening connection is down, bodies live one second.
class BoardCache {
  public:
    // Listens through its own connection to the primary and hands each notice on to
    // `follower` too, when there is one.
    explicit BoardCache(std::string primaryConninfo, NoticeFollower* follower = nullptr);
    ~BoardCache();
    BoardCache(const BoardCache&) = delete;
    BoardCache& operator=(const BoardCache&) = delete;

    // What `load` reads must be at least as new as the write-ahead log position it is given
    // ("" for any): a standby that has not replayed that far must not answer.
    using Loader = std::function<std::string(const std::string& minimumLsn)>;

    // The body of a board, from the cache or from `load`. One loader per board at a time; while
    // it loads, other readers get the body before the change if there is one and it holds every
    // change this instance committed, otherwise they wait for its result. When the database is
    // away, the last body (up to a minute old) is served; without one, pg::Unavailable goes to the
    // caller.
    std::string get(int mode, int span, std::int64_t spanStartMs, const Loader& load);

    bool listening() const { return listening_.load(); }

    // A change this instance has just committed (mode -1: every mode): the next read of the
    // mode's boards loads afresh from the primary, without waiting for the notice.
    void changedHere(int mode) { changed(mode, kPrimaryOnly); }

    // The position given to a loader after a change of this instance's own: only the primary
    // has it for certain.
    static constexpr const char* kPrimaryOnly = "primary";

  private:
    struct Slot {
        std::mutex refresh;
        std::shared_mutex data;
        std::string body;
        std::int64_t spanStartMs = -1;
        std::uint64_t generation = 0;
        bool filled = false;
        std::chrono::steady_clock::time_point fetched;
    };
    bool fresh(const Slot& slot, int mode, std::int64_t spanStartMs) const;
    void listen(std::stop_token stop);
    void changed(int mode, const std::string& lsn);

    std::string conninfo_;
    NoticeFollower* follower_;
    std::array<Slot, kModeCount * kSpanCount> slots_;
    std::array<std::atomic<std::uint64_t>, kModeCount> generations_{};
    // Per mode, the generation of this instance's last committed change: a body loaded at an
    // older generation never stands in, so whoever made the change reads it next.
    std::array<std::atomic<std::uint64_t>, kModeCount> ownChanges_{};
    mutable std::mutex lsnMutex_;
    std::array<std::string, kModeCount> lsn_;
    std::atomic<bool> listening_{false};
    std::jthread listener_;
};

}  // namespace scores
