#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/prefs/score_database.hpp"
#include "services/score_store.hpp"

// The desktop's score store: the rows live in the preference database file, in a table of their
// own (engine::ScoreDatabase), each written in its own transaction. Every row is signed the way
// the preference store signs its values: a key-table index picked at random and the check digest
// of type tag "score" over the row text
//     <path>_<nickname>_<score>_<time>_<game id>
// (score and time in decimal), i.e. the MD5 of
//     "score_" + privateKey + "_" + keys[index] + "_" + <row text>.
// Rows of stores from before game ids have no id and were signed without the last part; they
// stay readable. A row whose digest does not match (edited by hand, or written by a build with
// other constants) is left out of the ranking, and so is a copy of a row (the same game id, or
// for rows without one the same nickname, score and time): each game counts once. Nicknames are
// stored cleaned (CleanNickname); a submission without a nickname stores nothing. Each table
// keeps its best kKeptRows signed rows.
//
// A row that cannot be written (a full disk, a file that cannot be written) is kept in memory,
// counts in the rankings as if stored, and is written at the next submission, fetch or
// SavePending() that can; the failure is reported once.
class LocalScoreStore final : public ScoreStore {
  public:
    // A store in memory only.
    LocalScoreStore();
    // A store on `database`; null falls back to memory.
    explicit LocalScoreStore(std::unique_ptr<engine::ScoreDatabase> database);
    ~LocalScoreStore() override;

    // The store in the preference database file at `file` (in memory when it cannot be opened).
    static std::unique_ptr<LocalScoreStore> OpenFile(const std::filesystem::path& file);

    void Submit(std::string_view path, ScoreEntry entry, Submitted done) override;
    void Fetch(std::string_view path, std::size_t limit, Fetched done) override;
    bool SavePending() override;

    // Rows kept in memory because they could not be written yet.
    std::size_t PendingCount() const { return pending_.size(); }

    // The signed text of a row (see above); without the game id part when `gameId` is empty.
    static std::string RowText(std::string_view path, std::string_view nickname, std::int32_t score,
                               std::int64_t time, std::string_view gameId);
    static std::string RowDigest(int index, std::string_view path, std::string_view nickname,
                                 std::int32_t score, std::int64_t time, std::string_view gameId);

  private:
    // Writes the kept rows in the order they came; the rank of the row of `gameId` on `path` when
    // it is among those written (0 otherwise).
    int writePending(std::string_view path, std::string_view gameId);
    // The board's signed rows best first, one per game, with the kept rows among them.
    bool ranked(std::string_view path, std::vector<ScoreEntry>& out);

    std::unique_ptr<engine::ScoreDatabase> db_;
    std::vector<engine::StoredScoreRow> pending_;
    bool failing_ = false;
};
