/*
 * Keeps rankings as signed rows in a score database. Submit cleans the nickname, signs the row,
 * then inserts it and prunes the table in one transaction; Fetch reads the table back and passes
 * on only rows whose signature still matches. Writing and checking share RowDigest, so the signed
 * text cannot differ between them. Either call runs its callback, if given, before it returns.
 */
#include "services/local_score_store.hpp"

#include <chrono>
#include <ctime>

#include "engine/prefs/score_database.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/nickname.hpp"

namespace {

constexpr const char* kTypeTag = "score";
constexpr std::chrono::milliseconds kBusyTimeout{250};

// Recomputes the digest from the row's own columns and its stored key index, so a change to the
// board, nickname, score or time shows up as a mismatch. An empty digest counts as unsigned, even
// against an empty check column.
bool signedRow(const engine::StoredScoreRow& row) {
    const std::string expected =
        LocalScoreStore::RowDigest(row.usedKey, row.board, row.nickname, row.score, row.time);
    return !expected.empty() && expected == row.check;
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

// For example path "scores/x", nickname "Star", score 120 and time 1700000000 give
// "scores/x_Star_120_1700000000". A change of this format would make rows already stored fail
// signedRow and vanish from the ranking.
std::string LocalScoreStore::RowText(std::string_view path, std::string_view nickname,
                                     std::int32_t score, std::int64_t time) {
    std::string text;
    text.reserve(path.size() + nickname.size() + 32);
    text.append(path).append("_").append(nickname).append("_");
    text.append(std::to_string(score)).append("_").append(std::to_string(time));
    return text;
}

std::string LocalScoreStore::RowDigest(int index, std::string_view path, std::string_view nickname,
                                       std::int32_t score, std::int64_t time) {
    return GuardedPrefs::Digest(kTypeTag, index, RowText(path, nickname, score, time));
}

void LocalScoreStore::Submit(std::string_view path, ScoreEntry entry, Submitted done) {
    int rank = 0;
    const std::string nickname = CleanNickname(entry.nickname);
    if (db_ && !path.empty() && !nickname.empty()) {
        engine::StoredScoreRow row;
        row.board = std::string(path);
        row.nickname = nickname;
        row.score = entry.score;
        // The time is settled before signing, because the digest must cover the value that is
        // stored, not the 0 that stood for "now".
        row.time = entry.time != 0 ? entry.time : static_cast<std::int64_t>(std::time(nullptr));
        row.usedKey = GuardedPrefs::PickKeyIndex();
        row.check = RowDigest(row.usedKey, row.board, row.nickname, row.score, row.time);
        // The new row's id is known only inside the transaction: the pruning step finds its rank
        // among the signed rows and drops the signed rows past the kept ones. Unsigned rows are
        // left as they are; they take no place in the ranking.
        int foundRank = 0;
        // Relies on the rows arriving best first. With 100 signed rows and a new one placed 40th,
        // foundRank becomes 40 and the row at position 101 is dropped; a new row that lands at 101
        // is itself dropped and foundRank stays 0.
        const auto prune = [&](std::int64_t inserted,
                               const std::vector<engine::StoredScoreRow>& all) {
            std::vector<std::int64_t> gone;
            std::size_t position = 0;
            for (const auto& r : all) {
                if (!signedRow(r)) {
                    continue;
                }
                ++position;
                if (position > kKeptRows) {
                    gone.push_back(r.id);
                } else if (r.id == inserted) {
                    foundRank = static_cast<int>(position);
                }
            }
            return gone;
        };
        // When insert returns 0 the rank stays 0, even if prune had already found a place.
        if (db_->insert(row, prune) != 0) {
            rank = foundRank;
        }
    }
    if (done) {
        done(rank);
    }
}

void LocalScoreStore::Fetch(std::string_view path, std::size_t limit, Fetched done) {
    std::vector<ScoreEntry> out;
    bool ok = false;
    std::vector<engine::StoredScoreRow> rows;
    if (db_ && db_->rows(path, rows)) {
        ok = true;
        for (const auto& row : rows) {
            // Counts accepted rows, so unsigned ones do not use up the limit.
            if (out.size() >= limit) {
                break;
            }
            if (signedRow(row)) {
                out.push_back({row.nickname, row.score, row.time});
            }
        }
    }
    if (done) {
        done(ok, std::move(out));
    }
}
