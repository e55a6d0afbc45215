#include "server/board_cache.hpp"

#include <poll.h>

#include <charconv>
#include <cstdio>
#include <optional>

#include "server/pg.hpp"
#include "server/store.hpp"

namespace scores {

namespace {

constexpr auto kListeningLife = std::chrono::seconds(30);
constexpr auto kDeafLife = std::chrono::seconds(1);
// How old a body may be when it stands in: while another request reloads it, or while the
// database is away.
constexpr auto kStaleLife = std::chrono::seconds(60);

}  // namespace

int noticeMode(std::string_view payload) {
    int mode = -2;
    while (true) {
        const std::size_t end = payload.find(';');
        std::string_view item = payload.substr(0, end);
        if (item.size() > 2 && item[0] == 'b' && item[1] == ' ') {
            item = item.substr(2, item.find(' ', 2) - 2);
        }
        int m = -1;
        const auto [stop, error] = std::from_chars(item.data(), item.data() + item.size(), m);
        if (error != std::errc() || stop != item.data() + item.size() || m < 0 || m >= kModeCount) {
            return -1;
        }
        if (mode != -2 && mode != m) {
            return -1;
        }
        mode = m;
        if (end == std::string_view::npos) {
            return mode;
        }
        payload.remove_prefix(end + 1);
    }
}

BoardCache::BoardCache(std::string primaryConninfo, NoticeFollower* follower)
    : conninfo_(std::move(primaryConninfo)),
      follower_(follower),
      listener_([this](std::stop_token stop) { listen(stop); }) {}

BoardCache::~BoardCache() {
    listener_.request_stop();
    if (listener_.joinable()) {
        listener_.join();
    }
}

bool BoardCache::fresh(const Slot& slot, int mode, std::int64_t spanStartMs) const {
    const auto age = std::chrono::steady_clock::now() - slot.fetched;
    return slot.filled && slot.spanStartMs == spanStartMs &&
           slot.generation == generations_[static_cast<std::size_t>(mode)].load() &&
           age < (listening_.load() ? kListeningLife : kDeafLife);
}

std::string BoardCache::get(int mode, int span, std::int64_t spanStartMs, const Loader& load) {
    Slot& slot = slots_[static_cast<std::size_t>(mode * kSpanCount + span)];
    // The body held, if it is of this span and not older than `limit`; with `ownChanges`, only
    // if it also has every change this instance committed to the mode.
    const auto held = [&](auto limit, bool ownChanges) -> std::optional<std::string> {
        std::shared_lock read(slot.data);
        if (slot.filled && slot.spanStartMs == spanStartMs &&
            std::chrono::steady_clock::now() - slot.fetched < limit &&
            (!ownChanges ||
             slot.generation >= ownChanges_[static_cast<std::size_t>(mode)].load())) {
            return slot.body;
        }
        return std::nullopt;
    };
    {
        std::shared_lock read(slot.data);
        if (fresh(slot, mode, spanStartMs)) {
            return slot.body;
        }
    }
    std::unique_lock refreshing(slot.refresh, std::try_to_lock);
    if (!refreshing.owns_lock()) {
        // Another request is loading this board: the body before the change will do for the
        // moment that takes, rather than queueing every reader behind one load; but the request
        // after a change this instance made must show it, so an older body waits too.
        if (auto body = held(kStaleLife, true)) {
            return *body;
        }
        refreshing.lock();
    }
    {
        // Another thread may have loaded it while this one waited.
        std::shared_lock read(slot.data);
        if (fresh(slot, mode, spanStartMs)) {
            return slot.body;
        }
    }
    // The generation before the read: a change during the read leaves the body stale.
    const std::uint64_t generation = generations_[static_cast<std::size_t>(mode)].load();
    std::string lsn;
    {
        std::lock_guard lock(lsnMutex_);
        lsn = lsn_[static_cast<std::size_t>(mode)];
    }
    std::string body;
    try {
        body = load(lsn);
    } catch (const pg::Unavailable&) {
        // The database is away: a board a little out of date is better than none.
        if (auto stale = held(kStaleLife, false)) {
            return *stale;
        }
        throw;
    }
    std::unique_lock write(slot.data);
    slot.body = body;
    slot.spanStartMs = spanStartMs;
    slot.generation = generation;
    slot.filled = true;
    slot.fetched = std::chrono::steady_clock::now();
    return body;
}

void BoardCache::changed(int mode, const std::string& lsn) {
    for (int m = 0; m < kModeCount; ++m) {
        if (mode < 0 || m == mode) {
            if (!lsn.empty()) {
                std::lock_guard lock(lsnMutex_);
                lsn_[static_cast<std::size_t>(m)] = lsn;
            }
            const std::uint64_t generation = ++generations_[static_cast<std::size_t>(m)];
            if (lsn == kPrimaryOnly) {
                auto& own = ownChanges_[static_cast<std::size_t>(m)];
                std::uint64_t before = own.load();
                while (before < generation && !own.compare_exchange_weak(before, generation)) {
                }
            }
        }
    }
}

void BoardCache::listen(std::stop_token stop) {
    auto pause = std::chrono::milliseconds(100);
    while (!stop.stop_requested()) {
        try {
            pg::Connection connection(conninfo_);
            connection.execScript(std::string("LISTEN ") + kBoardChannel);
            listening_ = true;
            // Notices may have been missed while not listening.
            changed(-1, "");
            if (follower_) {
                follower_->listening(connection);
            }
            pause = std::chrono::milliseconds(100);
            while (!stop.stop_requested()) {
                pollfd fd{PQsocket(connection.raw()), POLLIN, 0};
                if (poll(&fd, 1, 250) < 0) {
                    continue;
                }
                if (PQconsumeInput(connection.raw()) == 0) {
                    break;  // the connection is gone
                }
                bool any = false;
                int mode = -2;
                while (PGnotify* notice = PQnotifies(connection.raw())) {
                    const std::string payload = notice->extra ? notice->extra : "";
                    PQfreemem(notice);
                    if (follower_) {
                        follower_->notice(payload);
                    }
                    const int m = noticeMode(payload);
                    mode = !any ? m : (m == mode ? mode : -1);
                    any = true;
                }
                if (any) {
                    // The change is committed; what the primary has written by now includes
                    // it, so a standby that has replayed this far shows it.
                    std::string lsn;
                    try {
                        lsn = connection.exec("SELECT pg_current_wal_lsn()::text").text(0, 0);
                    } catch (const pg::Unavailable&) {
                        changed(mode, "");
                        break;
                    }
                    changed(mode, lsn);
                }
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "colorballs-scores: board notices: %s\n", e.what());
        }
        if (listening_.exchange(false)) {
            changed(-1, "");
            if (follower_) {
                follower_->deaf();
            }
        }
        for (auto waited = std::chrono::milliseconds(0); waited < pause && !stop.stop_requested();
             waited += std::chrono::milliseconds(50)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        pause = std::min(pause * 2, std::chrono::milliseconds(2000));
    }
}

}  // namespace scores
