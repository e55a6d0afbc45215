#include "server/rank_cache.hpp"

#include <algorithm>
#include <charconv>

#include "server/codec.hpp"

namespace scores {

// ---- ScoreLadder

bool below(const Rung& a, const Rung& b) {
    if (a.score != b.score) {
        return a.score < b.score;
    }
    if (a.atMs != b.atMs) {
        return a.atMs > b.atMs;
    }
    return a.player.hi != b.player.hi ? a.player.hi > b.player.hi : a.player.lo > b.player.lo;
}

template <class Before>
std::pair<std::size_t, std::size_t> ScoreLadder::find(Before before) const {
    const auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                         [&](const auto& block) { return before(block.back()); });
    const auto b = std::min(static_cast<std::size_t>(it - blocks_.begin()), blocks_.size() - 1);
    const auto& block = blocks_[b];
    return {b, static_cast<std::size_t>(std::partition_point(block.begin(), block.end(), before) -
                                        block.begin())};
}

template <class Before>
std::int64_t ScoreLadder::countBefore(Before before) const {
    if (blocks_.empty()) {
        return 0;
    }
    const auto [b, at] = find(before);
    auto count = static_cast<std::int64_t>(at);
    for (std::size_t i = 0; i < b; ++i) {
        count += static_cast<std::int64_t>(blocks_[i].size());
    }
    return count;
}

void ScoreLadder::insert(const Rung& rung) {
    ++size_;
    if (blocks_.empty()) {
        blocks_.push_back({rung});
        return;
    }
    const auto [b, at] = find([&](const Rung& r) { return !below(rung, r); });
    auto& block = blocks_[b];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), rung);
    if (block.size() >= kSplit) {
        std::vector<Rung> upper(block.begin() + static_cast<std::ptrdiff_t>(kSplit / 2),
                                block.end());
        block.resize(kSplit / 2);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
    }
}

bool ScoreLadder::erase(const Rung& rung) {
    if (blocks_.empty()) {
        return false;
    }
    const auto [b, at] = find([&](const Rung& r) { return below(r, rung); });
    auto& block = blocks_[b];
    if (at == block.size() || !(block[at] == rung)) {
        return false;
    }
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(at));
    --size_;
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    return true;
}

std::int64_t ScoreLadder::countAtLeast(std::int64_t score) const {
    return size_ - countBefore([&](const Rung& r) { return r.score < score; });
}

std::int64_t ScoreLadder::countAbove(const Rung& rung) const {
    return size_ - countBefore([&](const Rung& r) { return !below(rung, r); });
}

void ScoreLadder::clear() {
    blocks_.clear();
    size_ = 0;
}

// ---- players

std::optional<PlayerKey> playerKey(std::string_view uuidText) {
    const auto canonical = canonicalUuid(uuidText);
    if (!canonical) {
        return std::nullopt;
    }
    const std::string bytes = uuidBytes(*canonical);
    PlayerKey key;
    for (std::size_t i = 0; i < 8; ++i) {
        key.hi = (key.hi << 8) | static_cast<unsigned char>(bytes[i]);
        key.lo = (key.lo << 8) | static_cast<unsigned char>(bytes[8 + i]);
    }
    return key;
}

// ---- one board

void RankCache::Board::raise(const PlayerKey& player, std::int64_t score, std::int64_t atMs,
                             bool isCommitted) {
    auto [it, added] = players.try_emplace(player);
    Entry& entry = it->second;
    // A best is replaced by a higher score only; of equal ones the earlier stands.
    if (score > entry.counted || (score == entry.counted && atMs < entry.countedAt)) {
        if (!added && entry.counted >= 0) {
            ladder.erase({entry.counted, entry.countedAt, player});
        }
        ladder.insert({score, atMs, player});
        entry.counted = score;
        entry.countedAt = atMs;
    }
    if (isCommitted &&
        (score > entry.committed || (score == entry.committed && atMs < entry.committedAt))) {
        entry.committed = score;
        entry.committedAt = atMs;
    }
}

void RankCache::Board::remove(const PlayerKey& player) {
    const auto it = players.find(player);
    if (it == players.end()) {
        return;
    }
    ladder.erase({it->second.counted, it->second.countedAt, player});
    players.erase(it);
}

std::optional<RankRow> RankCache::Board::standing(const PlayerKey& player, int mode,
                                                  int span) const {
    const auto it = players.find(player);
    if (it == players.end() || it->second.committed < 0) {
        return std::nullopt;
    }
    const Entry& entry = it->second;
    const Rung best{entry.committed, entry.committedAt, player};
    std::int64_t above = ladder.countAbove(best);
    // A higher game of the player's own being committed is counted in the ladder, but is
    // not another player above them.
    if (below(best, {entry.counted, entry.countedAt, player})) {
        --above;
    }
    return RankRow{mode, span, entry.committed, 1 + above, entry.committedAt};
}

std::int64_t RankCache::Board::place(const PlayerKey& player, std::int64_t score) const {
    std::int64_t better = ladder.countAtLeast(score);
    // Another player's equal score ranks above: it was made earlier. The player's own best
    // does not count against them.
    const auto it = players.find(player);
    if (it != players.end() && it->second.counted >= score) {
        --better;
    }
    return 1 + better;
}

// ---- the cache

void RankCache::load(pg::Connection& c, int mode, int span, std::int64_t spanStartMs, Board& into) {
    const pg::Result r = c.exec(
        "SELECT player_id::text, score, (extract(epoch FROM achieved_at) * 1000)::bigint"
        " FROM bests WHERE mode = $1::smallint AND"
        " span = $2::smallint AND span_start = 'epoch'::timestamptz + $3::bigint * interval"
        " '1 millisecond'",
        pg::Params().add(std::int64_t{mode}).add(std::int64_t{span}).add(spanStartMs));
    ++loads_;
    Board fresh;
    fresh.spanStartMs = spanStartMs;
    fresh.loaded = true;
    fresh.players.reserve(static_cast<std::size_t>(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        if (const auto key = playerKey(r.text(i, 0))) {
            fresh.raise(*key, r.integer(i, 1), r.integer(i, 2), true);
        }
    }
    into = std::move(fresh);
}

Placement RankCache::place(pg::Connection& c, const NewSubmission& game) {
    Placement placement;
    const auto player = playerKey(game.playerId);
    const SpanStarts starts = spanStarts(game.submittedMs);
    for (int span = 0; span < kSpanCount; ++span) {
        Slot& s = slot(game.mode, span);
        const std::int64_t start = starts.ms[span];
        std::lock_guard lock(s.mutex);
        Board& board = s.board;
        // A game of a span older than the one held (another host's clock a little behind at
        // midnight) is placed on that span's board, read for the purpose.
        if (board.loaded && start < board.spanStartMs) {
            Board older;
            load(c, game.mode, span, start, older);
            placement.places[span] = player ? older.place(*player, game.score) : 1;
            continue;
        }
        // Loaded while this lock is held: a notice of a commit after the load's snapshot is
        // applied after it, one before is in the snapshot.
        if (!board.loaded || board.stale || start > board.spanStartMs) {
            load(c, game.mode, span, start, board);
        }
        if (!player) {
            placement.places[span] = 1 + board.ladder.countAtLeast(game.score);
            continue;
        }
        placement.places[span] = board.place(*player, game.score);
        const auto it = board.players.find(*player);
        placement.raise[span] = it == board.players.end() || it->second.committed < game.score;
        board.raise(*player, game.score, game.submittedMs, false);
    }
    return placement;
}

void RankCache::committed(const NewSubmission& game) {
    if (const auto player = playerKey(game.playerId)) {
        applyBest(game.mode, *player, game.score, game.submittedMs);
    }
}

void RankCache::applyBest(int mode, const PlayerKey& player, std::int64_t score,
                          std::int64_t atMs) {
    const SpanStarts starts = spanStarts(atMs);
    for (int span = 0; span < kSpanCount; ++span) {
        Slot& s = slot(mode, span);
        std::lock_guard lock(s.mutex);
        Board& board = s.board;
        if (!board.loaded || starts.ms[span] < board.spanStartMs) {
            continue;  // not held, or of a span gone by
        }
        if (starts.ms[span] > board.spanStartMs) {
            board.stale = true;  // a new span began elsewhere first: read it when it is used
            continue;
        }
        board.raise(player, score, atMs, true);
    }
}

void RankCache::uncertain(int mode) {
    markStale(mode);
}

void RankCache::markStale(int mode) {
    for (int m = 0; m < kModeCount; ++m) {
        if (mode >= 0 && m != mode) {
            continue;
        }
        for (int span = 0; span < kSpanCount; ++span) {
            Slot& s = slot(m, span);
            std::lock_guard lock(s.mutex);
            s.board.stale = true;
        }
    }
}

void RankCache::listening(pg::Connection& c) {
    // Notices may have been missed: every board of the spans now is read (again), here on
    // the listening connection, so that the notices that follow are applied after the load.
    // At the start this loads the boards before the first game needs them.
    const SpanStarts now = spanStarts(nowMs());
    for (int mode = 0; mode < kModeCount; ++mode) {
        for (int span = 0; span < kSpanCount; ++span) {
            Slot& s = slot(mode, span);
            std::lock_guard lock(s.mutex);
            load(c, mode, span, std::max(now.ms[span], s.board.spanStartMs), s.board);
        }
    }
}

void RankCache::deaf() {
    // Nothing to do until listening again: the boards held stay in use meanwhile, and are
    // read afresh then.
}

namespace {

bool number(std::string_view text, std::int64_t& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

// Splits `text` at `separator`.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    while (true) {
        const std::size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) {
            return parts;
        }
        from = at + 1;
    }
}

}  // namespace

void RankCache::notice(std::string_view payload) {
    if (payload == "*") {
        return;  // a nickname changed: no score did
    }
    for (const std::string_view item : split(payload, ';')) {
        const auto words = split(item, ' ');
        std::int64_t mode = -1;
        std::int64_t score = 0;
        std::int64_t at = 0;
        if (words.size() == 5 && words[0] == "b" && number(words[1], mode) && mode >= 0 &&
            mode < kModeCount && number(words[3], score) && number(words[4], at)) {
            if (const auto player = playerKey(words[2])) {
                applyBest(static_cast<int>(mode), *player, score, at);
                continue;
            }
        }
        if (words.size() == 2 && words[0] == "d") {
            if (const auto player = playerKey(words[1])) {
                for (auto& s : slots_) {
                    std::lock_guard lock(s.mutex);
                    s.board.remove(*player);
                }
                continue;
            }
        }
        // A bare mode (a writer that sends no details) or anything else: read afresh.
        markStale(words.size() == 1 && number(words[0], mode) && mode >= 0 && mode < kModeCount
                      ? static_cast<int>(mode)
                      : -1);
    }
}

std::vector<RankRow> RankCache::standings(const std::string& playerId, std::optional<int> onlyMode,
                                          std::int64_t atMs,
                                          const std::function<pg::Connection&()>& connect) {
    std::vector<RankRow> rows;
    const auto player = playerKey(playerId);
    if (!player) {
        return rows;
    }
    const SpanStarts starts = spanStarts(atMs);
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (onlyMode && mode != *onlyMode) {
            continue;
        }
        for (int span = 0; span < kSpanCount; ++span) {
            Slot& s = slot(mode, span);
            const std::int64_t start = starts.ms[span];
            std::lock_guard lock(s.mutex);
            Board& board = s.board;
            std::optional<RankRow> row;
            if (board.loaded && start < board.spanStartMs) {
                // The board held has rolled over already (a game of a clock a little ahead):
                // the span asked for is read for the purpose.
                Board older;
                load(connect(), mode, span, start, older);
                row = older.standing(*player, mode, span);
            } else {
                if (!board.loaded || board.stale || start > board.spanStartMs) {
                    load(connect(), mode, span, start, board);
                }
                row = board.standing(*player, mode, span);
            }
            if (row) {
                rows.push_back(*row);
            }
        }
    }
    return rows;
}

std::int64_t RankCache::held(int mode, int span) const {
    const Slot& s = slots_[static_cast<std::size_t>(mode * kSpanCount + span)];
    std::lock_guard lock(s.mutex);
    return static_cast<std::int64_t>(s.board.players.size());
}

}  // namespace scores
