#include "services/local_score_store.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>
#include <set>

#include "engine/log.hpp"
#include "engine/prefs/score_database.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/nickname.hpp"

namespace {

constexpr const char* kTypeTag = "score";
constexpr std::chrono::milliseconds kBusyTimeout{250};

bool signedRow(const engine::StoredScoreRow& row) {
    const std::string expected = LocalScoreStore::RowDigest(row.usedKey, row.board, row.nickname,
                                                            row.score, row.time, row.gameId);
    return !expected.empty() && expected == row.check;
}

// What makes a row one game: its id, or for rows from before ids, all that was signed.
std::string gameKey(const engine::StoredScoreRow& row) {
    if (!row.gameId.empty()) {
        return "g" + row.gameId;
    }
    return "r" + row.nickname + '\0' + std::to_string(row.score) + '\0' + std::to_string(row.time);
}

// The board's signed rows, one per game, in the order given (best first).
std::vector<const engine::StoredScoreRow*> countedRows(
    const std::vector<engine::StoredScoreRow>& rows) {
    std::vector<const engine::StoredScoreRow*> out;
    std::set<std::string> seen;
    for (const auto& row : rows) {
        if (signedRow(row) && seen.insert(gameKey(row)).second) {
            out.push_back(&row);
        }
    }
    return out;
}

// An id for a row submitted without one: 128 random bits in hexadecimal.
std::string newGameId() {
    static std::mt19937_64 generator{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string id;
    for (int part = 0; part < 2; ++part) {
        std::uint64_t bits = generator();
        for (int digit = 0; digit < 16; ++digit) {
            id += kDigits[bits & 0xf];
            bits >>= 4;
        }
    }
    return id;
}

ScoreEntry entryOf(const engine::StoredScoreRow& row) {
    return ScoreEntry{row.nickname, row.score, row.time, row.gameId};
}

}  // namespace

LocalScoreStore::LocalScoreStore() : LocalScoreStore(nullptr) {}

LocalScoreStore::LocalScoreStore(std::unique_ptr<engine::ScoreDatabase> database)
    : db_(std::move(database)) {
    if (!db_) {
        db_ = engine::ScoreDatabase::openInMemory();
    }
}

LocalScoreStore::~LocalScoreStore() = default;

std::unique_ptr<LocalScoreStore> LocalScoreStore::OpenFile(const std::filesystem::path& file) {
    return std::make_unique<LocalScoreStore>(engine::ScoreDatabase::open(file, kBusyTimeout));
}

std::string LocalScoreStore::RowText(std::string_view path, std::string_view nickname,
                                     std::int32_t score, std::int64_t time,
                                     std::string_view gameId) {
    std::string text;
    text.reserve(path.size() + nickname.size() + gameId.size() + 32);
    text.append(path).append("_").append(nickname).append("_");
    text.append(std::to_string(score)).append("_").append(std::to_string(time));
    if (!gameId.empty()) {
        text.append("_").append(gameId);
    }
    return text;
}

std::string LocalScoreStore::RowDigest(int index, std::string_view path, std::string_view nickname,
                                       std::int32_t score, std::int64_t time,
                                       std::string_view gameId) {
    return GuardedPrefs::Digest(kTypeTag, index, RowText(path, nickname, score, time, gameId));
}

int LocalScoreStore::writePending(std::string_view path, std::string_view gameId) {
    int rank = 0;
    while (db_ && !pending_.empty()) {
        const engine::StoredScoreRow& row = pending_.front();
        // The new row's id is known only inside the transaction: the pruning step finds its rank
        // among the counted rows and drops the signed rows past the kept ones. Unsigned rows and
        // copies are left as they are; they take no place in the ranking.
        int foundRank = 0;
        const auto prune = [&](std::int64_t inserted,
                               const std::vector<engine::StoredScoreRow>& all) {
            std::vector<std::int64_t> gone;
            std::size_t position = 0;
            for (const engine::StoredScoreRow* r : countedRows(all)) {
                ++position;
                if (position > kKeptRows) {
                    gone.push_back(r->id);
                } else if (r->id == inserted) {
                    foundRank = static_cast<int>(position);
                }
            }
            return gone;
        };
        std::string error;
        if (db_->insert(row, prune, error) == 0) {
            // Said once while the store cannot be written, not at every row; of a file that can
            // only be read, the preference store has said it.
            if (!failing_ && !db_->readOnly()) {
                engine::logWarning("Score table: cannot write to " + db_->where() + " (" + error +
                                   "); the ranking row is kept and written at the next save");
            }
            failing_ = true;
            return rank;
        }
        if (row.board == path && row.gameId == gameId) {
            rank = foundRank;
        }
        pending_.erase(pending_.begin());
    }
    if (failing_) {
        failing_ = false;
        engine::logInfo("Score table: the kept ranking rows are written to " + db_->where());
    }
    return rank;
}

bool LocalScoreStore::SavePending() {
    writePending({}, {});
    return pending_.empty();
}

void LocalScoreStore::Submit(std::string_view path, ScoreEntry entry, Submitted done) {
    int rank = 0;
    const std::string nickname = CleanNickname(entry.nickname);
    if (db_ && !path.empty() && !nickname.empty()) {
        engine::StoredScoreRow row;
        row.board = std::string(path);
        row.nickname = nickname;
        row.score = entry.score;
        row.time = entry.time != 0 ? entry.time : static_cast<std::int64_t>(std::time(nullptr));
        row.gameId = entry.gameId.empty() ? newGameId() : std::move(entry.gameId);
        row.usedKey = GuardedPrefs::PickKeyIndex();
        row.check =
            RowDigest(row.usedKey, row.board, row.nickname, row.score, row.time, row.gameId);
        const std::string gameId = row.gameId;
        // A kept row of the same game is replaced, as a stored one would be.
        std::erase_if(pending_, [&](const engine::StoredScoreRow& kept) {
            return kept.board == path && kept.gameId == gameId;
        });
        pending_.push_back(std::move(row));
        rank = writePending(path, gameId);
        if (!pending_.empty()) {
            // Not written yet: its place among the stored and kept rows.
            std::vector<ScoreEntry> rows;
            if (ranked(path, rows)) {
                const auto it = std::find_if(rows.begin(), rows.end(), [&](const ScoreEntry& r) {
                    return r.gameId == gameId;
                });
                if (it != rows.end()) {
                    rank = static_cast<int>(it - rows.begin()) + 1;
                }
            }
        }
    }
    if (done) {
        done(rank);
    }
}

bool LocalScoreStore::ranked(std::string_view path, std::vector<ScoreEntry>& out) {
    out.clear();
    std::vector<engine::StoredScoreRow> rows;
    if (!db_ || !db_->rows(path, rows)) {
        return false;
    }
    std::set<std::string> keptGames;
    for (const auto& kept : pending_) {
        if (kept.board == path) {
            keptGames.insert(kept.gameId);
        }
    }
    for (const engine::StoredScoreRow* row : countedRows(rows)) {
        // A kept row replaces the stored row of its game.
        if (row->gameId.empty() || keptGames.count(row->gameId) == 0) {
            out.push_back(entryOf(*row));
        }
    }
    for (const auto& kept : pending_) {
        if (kept.board != path) {
            continue;
        }
        // After the stored rows of the same score and time: it came later.
        const auto at = std::upper_bound(
            out.begin(), out.end(), kept, [](const engine::StoredScoreRow& k, const ScoreEntry& r) {
                return k.score > r.score || (k.score == r.score && k.time < r.time);
            });
        out.insert(at, entryOf(kept));
    }
    if (out.size() > kKeptRows) {
        out.resize(kKeptRows);
    }
    return true;
}

void LocalScoreStore::Fetch(std::string_view path, std::size_t limit, Fetched done) {
    if (!pending_.empty()) {
        writePending({}, {});
    }
    std::vector<ScoreEntry> out;
    const bool ok = ranked(path, out);
    if (out.size() > limit) {
        out.resize(limit);
    }
    if (done) {
        done(ok, std::move(out));
    }
}
