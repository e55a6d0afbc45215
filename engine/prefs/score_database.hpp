#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/prefs/store_file_check.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One row of a score table as it is stored. `usedKey` and `check` are whatever the writer signed
// the row with; the database neither makes nor tests them.
struct StoredScoreRow {
    std::int64_t id = 0;
    std::string board;
    std::string nickname;
    std::int32_t score = 0;
    std::int64_t time = 0;  // seconds since 1970
    std::int32_t usedKey = 0;
    std::string check;
    // The opaque id of the game the row records; empty in rows of stores from before game ids.
    std::string gameId;
};

// The platform's table of scores: rows of (board, nickname, score, time, game id) with a
// signature, kept in the preference database file in a table of their own ("score_rows"), beside
// the preference table and never touching it. Every write is its own transaction.
//
// A table from before game ids gets the column added (its rows keep an empty id). A score table
// of another layout, or one SQLite reports as damaged, is dropped and made again empty, with one
// warning; a file that cannot be opened at all leaves no database (the caller then keeps its
// scores in memory). A file that cannot be written is read all the same.
//
// The file is checked before each use (StoreFileCheck): one that another program damaged is
// neither read nor written (said once) until the preference store has moved it aside and made a
// new one, which the table then follows, carrying over the rows it can still read. The table
// never copies the write-ahead log into the file; the preference store does, once it has checked
// the log.
class ScoreDatabase {
  public:
    // Opens the existing database file at `path` (it is not created: the preference store makes
    // it). Null (logged) when it cannot be opened.
    static std::unique_ptr<ScoreDatabase> open(const std::filesystem::path& path,
                                               std::chrono::milliseconds busyTimeout);
    // A database that lives as long as the object.
    static std::unique_ptr<ScoreDatabase> openInMemory();

    // Copies the rows that can be read from the score table of the file `from` (a damaged file
    // the preference store moved aside; read as SQLite recovers it, never written) into the one
    // of `to`. Returns how many rows were copied.
    static std::size_t carryRows(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::chrono::milliseconds busyTimeout);

    // Whether the schema object (type "table" or "index", and its name) is the score table's, so
    // the preference store leaves it to this class.
    static bool ownsObject(const char* type, const char* name);

    ~ScoreDatabase();
    ScoreDatabase(const ScoreDatabase&) = delete;
    ScoreDatabase& operator=(const ScoreDatabase&) = delete;

    // The rows of `board` best first: higher score, then earlier time, then earlier insertion.
    // False (logged) when they cannot be read; `out` is then empty.
    bool rows(std::string_view board, std::vector<StoredScoreRow>& out);

    // Decides which rows of a board go after an insertion: gets the new row's id and the board's
    // rows best first (the new one among them) and returns the ids to delete.
    using Prune = std::function<std::vector<std::int64_t>(std::int64_t newId,
                                                          const std::vector<StoredScoreRow>&)>;

    // In one transaction: deletes the board's rows of the same game id (when it has one), adds
    // `row` (its id is ignored), then deletes the rows `prune` names. Returns the new row's id,
    // or 0 when nothing was written, with the reason in `error` (the caller reports it).
    std::int64_t insert(const StoredScoreRow& row, const Prune& prune, std::string& error);

    // The file's path, or "memory".
    const std::string& where() const;
    // Whether the file could only be opened for reading (inserts then fail).
    bool readOnly() const { return readOnly_; }

    struct Private {};
    ScoreDatabase(Private, sqlite3* connection);

  private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

    static std::unique_ptr<ScoreDatabase> setUp(sqlite3* connection, const std::string& where);
    void configure(std::chrono::milliseconds busyTimeout);
    // Whether the file may be used now (see above); `why` says what is wrong with it.
    bool usable(std::string& why);
    bool follow(std::string& why);
    // Every row of the table (of any board), as far as it can be read.
    std::vector<StoredScoreRow> allRows();
    bool ensureTable();
    bool rebuild(const std::string& why);
    bool readRows(std::string_view board, std::vector<StoredScoreRow>& out, int& code);
    std::int64_t tryInsert(const StoredScoreRow& row, const Prune& prune, int& code);
    bool prepare(Statement& statement, const char* sql, int& code);

    sqlite3* db_ = nullptr;
    std::string where_;
    Statement select_;
    Statement insert_;
    Statement erase_;
    Statement replace_;
    // The table has no game id column and cannot be given one (a read-only file): rows read with
    // an empty id.
    bool withoutGameIds_ = false;
    bool readOnly_ = false;
    // For a file: what is checked before each use, and whether its damage was reported.
    std::optional<StoreFileCheck> check_;
    std::chrono::milliseconds busyTimeout_{0};
    bool damageReported_ = false;
};

}  // namespace engine
