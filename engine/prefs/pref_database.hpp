#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/pref_table.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// Key -> new value, or no value for a deletion.
using PrefChanges = std::map<std::string, std::optional<PrefValue>, std::less<>>;

// The SQLite database behind SqlitePrefStore: one table of keys and typed values.
class PrefDatabase {
  public:
    enum class OpenStatus { Ok, Damaged, Failed };

    struct OpenResult {
        OpenStatus status = OpenStatus::Failed;
        std::unique_ptr<PrefDatabase> db;
        std::string error;
        // Ok, but the file cannot be written (`error` says why): its values were read, and the
        // connection is not kept.
        bool readOnly = false;
    };

    // Opens or creates the database at `path` and reads every value into `values`. Damaged:
    // the file is not a usable database, or a database of another layout (moving it aside is
    // the caller's decision).
    static OpenResult open(const std::filesystem::path& path, std::chrono::milliseconds busyTimeout,
                           int maxPages, PrefTable& values);

    // Writes the changes in one transaction; on failure nothing is written and `busy` tells
    // whether another connection held the lock.
    bool write(const PrefChanges& changes, bool& busy, std::string& error);

    // The connection, for reads through its own open files (StoreFileCheck).
    sqlite3* handle() const { return connection_.get(); }

    // Pages in the write-ahead log after the last commit (0 without a log).
    int logPages() const { return logPages_; }
    // Copies the log into the file (SQLite never does it on its own here); `truncate` also
    // empties the log, which needs every other connection idle. False when it could not.
    bool checkpoint(bool truncate);

  private:
    struct StatementDeleter {
        void operator()(sqlite3_stmt* statement) const;
    };
    struct ConnectionDeleter {
        void operator()(sqlite3* db) const;
    };
    using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
    using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

    enum class Layout { Empty, Ours, Foreign };
    // Whether the file holds no table yet, the store's own table or anything else (`problem`
    // says what); false when SQLite could not tell.
    bool inspectLayout(Layout& layout, std::string& problem, int& code);

    static int onCommit(void* self, sqlite3* db, const char* name, int pages);
    bool exec(const char* sql, int& code);
    bool prepare(const char* sql, Statement& statement, int& code);

    Connection connection_;
    Statement upsert_;
    Statement erase_;
    int logPages_ = 0;
};

}  // namespace engine
