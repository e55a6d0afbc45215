#include "engine/prefs/sqlite_journal.hpp"

#include <sqlite3.h>

namespace engine {

bool switchToWriteAheadLog(sqlite3* db) {
    // A read-only connection is only asked for its mode, since switching would have to write to
    // the file.
    const bool readOnly = sqlite3_db_readonly(db, "main") != 0;
    sqlite3_stmt* statement = nullptr;
    // The pragma answers with the mode in force, switched or not.
    if (sqlite3_prepare_v2(db, readOnly ? "PRAGMA journal_mode" : "PRAGMA journal_mode = WAL", -1,
                           &statement, nullptr) != SQLITE_OK) {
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

void syncCommitsFor(sqlite3* db, bool writeAheadLog) {
    sqlite3_exec(db, writeAheadLog ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL",
                 nullptr, nullptr, nullptr);
}

bool useWriteAheadLog(sqlite3* db) {
    const bool wal = switchToWriteAheadLog(db);
    syncCommitsFor(db, wal);
    return wal;
}

}  // namespace engine
