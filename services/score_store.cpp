/*
 * Routes callers to the one selected score store and derives time-limited boards from a store's
 * plain list. FetchBoard gets a start time from SpanStart, then filters what the virtual Fetch
 * delivers.
 */
#include "services/score_store.hpp"

#include <climits>
#include <ctime>

#include "common/instance_registry.hpp"
#include "services/local_score_store.hpp"
#include "services/selected_service.hpp"

namespace {

using Selected = SelectedService<ScoreStore, LocalScoreStore>;

const single_instance::ResetHook freshStore{[] { Selected::select(nullptr); }};

}  // namespace

ScoreStore& ScoreStore::Current() {
    return Selected::current();
}

void ScoreStore::Select(std::unique_ptr<ScoreStore> store) {
    Selected::select(std::move(store));
}

// Leaves the slot empty: a Current() before the next Select makes a fresh in-memory store.
std::unique_ptr<ScoreStore> ScoreStore::Take() {
    return Selected::take();
}

// Division truncates toward zero, so negative times are shifted first to round down: -1 gives day
// -1, not 0.
std::int64_t ScoreStore::SpanStart(BoardSpan span, std::int64_t now) {
    constexpr std::int64_t kDay = 86'400;
    const std::int64_t day = (now >= 0 ? now : now - kDay + 1) / kDay;
    switch (span) {
        case BoardSpan::Today:
            return day * kDay;
        case BoardSpan::Week: {
            // 1 January 1970 was a Thursday: three days after a Monday.
            const std::int64_t sinceMonday = ((day + 3) % 7 + 7) % 7;
            // Day 0 is three days past Monday, so its week starts at -259200.
            return (day - sinceMonday) * kDay;
        }
        case BoardSpan::All:
            break;
    }
    // Every row time passes a comparison with this, so All needs no case of its own in FetchBoard.
    return INT64_MIN;
}

void ScoreStore::FetchBoard(std::string_view path, BoardSpan span, std::size_t limit,
                            BoardFetched done) {
    // The list holds every kept game: a span shows those made since its start.
    const std::int64_t since = SpanStart(span, static_cast<std::int64_t>(std::time(nullptr)));
    // Asks for the whole table, not `limit` rows: better but older games could otherwise crowd out
    // those within the span.
    Fetch(path, kKeptRows,
          [done = std::move(done), since, limit](bool ok, std::vector<ScoreEntry> rows) {
              std::vector<ScoreEntry> shown;
              for (ScoreEntry& row : rows) {
                  if (shown.size() < limit && row.time >= since) {
                      shown.push_back(std::move(row));
                  }
              }
              if (done) {
                  done(Board{ok, false, std::move(shown)});
              }
          });
}
