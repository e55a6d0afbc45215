#include "server/rank_cache.hpp"

#include <algorithm>
#include <charconv>

#include "server/codec.hpp"

namespace scores {

// ---- ScoreLadder

std::size_t ScoreLadder::blockFor(std::int64_t score) const {
    // The first block whose highest score is at least `score`; the last one when none is.
    const auto it = std::partition_point(blocks_.begin(), blocks_.end(),
                                         [&](const auto& block) { return block.back() < score; });
    const auto at = static_cast<std::size_t>(it - blocks_.begin());
    return std::min(at, blocks_.size() - 1);
}

void ScoreLadder::insert(std::int64_t score) {
    ++size_;
    if (blocks_.empty()) {
        blocks_.push_back({score});
        return;
    }
    const std::size_t b = blockFor(score);
    auto& block = blocks_[b];
    block.insert(std::upper_bound(block.begin(), block.end(), score), score);
    if (block.size() >= kSplit) {
        std::vector<std::int64_t> upper(block.begin() + static_cast<std::ptrdiff_t>(kSplit / 2),
                                        block.end());
        block.resize(kSplit / 2);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + 1), std::move(upper));
    }
}

bool ScoreLadder::erase(std::int64_t score) {
    if (blocks_.empty()) {
        return false;
    }
    const std::size_t b = blockFor(score);
    auto& block = blocks_[b];
    const auto it = std::lower_bound(block.begin(), block.end(), score);
    if (it == block.end() || *it != score) {
        return false;
    }
    block.erase(it);
    --size_;
    if (block.empty()) {
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
    }
    return true;
}

std::int64_t ScoreLadder::countAtLeast(std::int64_t score) const {
    if (blocks_.empty()) {
        return 0;
    }
    const std::size_t b = blockFor(score);
    std::int64_t below = 0;
    for (std::size_t i = 0; i < b; ++i) {
        below += static_cast<std::int64_t>(blocks_[i].size());
    }
    const auto& block = blocks_[b];
    below += std::lower_bound(block.begin(), block.end(), score) - block.begin();
    return size_ - below;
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

void RankCache::Board::raise(const PlayerKey& player, std::int64_t score, bool isCommitted) {
    auto [it, added] = players.try_emplace(player);
    Entry& entry = it->second;
    if (score > entry.counted) {
        if (!added && entry.counted >= 0) {
            ladder.erase(entry.counted);
        }
        ladder.insert(score);
        entry.counted = score;
    }
    if (isCommitted) {
        entry.committed = std::max(entry.committed, score);
    }
}

void RankCache::Board::remove(const PlayerKey& player) {
    const auto it = players.find(player);
    if (it == players.end()) {
        return;
    }
    ladder.erase(it->second.counted);
    players.erase(it);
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
        "SELECT player_id::text, score FROM bests WHERE mode = $1::smallint AND"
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
            fresh.raise(*key, r.integer(i, 1), true);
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
        board.raise(*player, game.score, false);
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
        board.raise(player, score, true);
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

std::int64_t RankCache::held(int mode, int span) const {
    const Slot& s = slots_[static_cast<std::size_t>(mode * kSpanCount + span)];
    std::lock_guard lock(s.mutex);
    return static_cast<std::int64_t>(s.board.players.size());
}

}  // namespace scores
