#include "engine/prefs/sqlite_journal.hpp"

#include <sqlite3.h>

namespace engine {
namespace {

// The journal mode the pragma reports (it answers with the mode in force, changed or not).
bool reportsWal(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false;
    }
    bool wal = false;
    if (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        wal = mode != nullptr && sqlite3_stricmp(mode, "wal") == 0;
    }
    sqlite3_finalize(statement);
    return wal;
}

}  // namespace

bool useWriteAheadLog(sqlite3* db) {
    const bool readOnly = sqlite3_db_readonly(db, "main") != 0;
    const bool wal = reportsWal(db, readOnly ? "PRAGMA journal_mode" : "PRAGMA journal_mode = WAL");
    // With the log, NORMAL syncs only when the log is copied back into the file; without it,
    // only FULL keeps a commit whole through a power cut.
    sqlite3_exec(db, wal ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", nullptr,
                 nullptr, nullptr);
    return wal;
}

}  // namespace engine
