#include "engine/prefs/pref_database.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>

#include "engine/log.hpp"
#include "engine/prefs/score_database.hpp"
#include "engine/prefs/sqlite_journal.hpp"
#include "engine/prefs/sqlite_memory.hpp"
#include "engine/prefs/sqlite_open.hpp"

namespace engine {

void PrefDatabase::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Unlike sqlite3_close, this form may be called while statements still exist; the connection is
// then freed with the last of them.
void PrefDatabase::ConnectionDeleter::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

namespace {

constexpr int kSchemaVersion = 1;

// The connection's message is added only where it differs from the general text for the code, so
// nothing is said twice.
std::string describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db) {
        const char* detail = sqlite3_errmsg(db);
        if (detail && text != detail) {
            text += ": ";
            text += detail;
        }
    }
    return text;
}

bool isDamage(int code) {
    // Extended codes keep the primary code in their low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

const char* columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text ? text : "";
}

bool sameName(const char* a, const char* b) {
    // SQLite compares the names of tables and columns without regard to ASCII case, so the layout
    // check does too.
    return sqlite3_stricmp(a, b) == 0;
}

}  // namespace

bool PrefDatabase::exec(const char* sql, int& code) {
    code = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK;
}

bool PrefDatabase::prepare(const char* sql, Statement& statement, int& code) {
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(connection_.get(), sql, -1, &raw, nullptr);
    // On failure raw is null, so the statement ends up empty; one held before is finalized either
    // way.
    statement.reset(raw);
    return code == SQLITE_OK;
}

// The store's own layout is one table, prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL),
// and nothing else besides SQLite's internal tables and the score table that shares the file
// (ScoreDatabase, which checks and repairs its own). Anything else (other columns, no primary
// key, extra tables, views or triggers) would make writes fail, or other data be mixed in.
bool PrefDatabase::inspectLayout(Layout& layout, std::string& problem, int& code) {
    // The return value tells only whether SQLite could be asked. A foreign layout still returns
    // true, with the reason in problem.
    layout = Layout::Empty;
    Statement objects;
    // An underscore in LIKE matches any one character; the escape makes it literal, so a table
    // named "sqliteX" is not skipped as internal.
    if (!prepare(
            "SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
            objects, code)) {
        return false;
    }
    bool table = false;
    while ((code = sqlite3_step(objects.get())) == SQLITE_ROW) {
        const char* type = columnText(objects.get(), 0);
        const char* name = columnText(objects.get(), 1);
        if (sameName(type, "table") && sameName(name, "prefs")) {
            table = true;
        } else if (ScoreDatabase::ownsObject(type, name)) {
            continue;
        } else if (problem.empty()) {
            // Keeps the first stranger found, while the loop runs on to its final result code.
            problem = std::string("holds the ") + type + " '" + name + "'";
        }
    }
    if (code != SQLITE_DONE) {
        return false;
    }
    objects.reset();
    if (!problem.empty()) {
        layout = Layout::Foreign;
        return true;
    }
    if (!table) {
        return true;
    }

    struct Column {
        const char* name;
        const char* type;
        bool primaryKey;
    };
    // The value column has no declared type, so SQLite stores integers, reals and text unconverted
    // and open() can tell them apart when loading.
    constexpr Column kColumns[] = {{"key", "TEXT", true}, {"value", "", false}};
    Statement columns;
    if (!prepare("PRAGMA table_xinfo('prefs')", columns, code)) {
        return false;
    }
    std::size_t index = 0;
    while ((code = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const char* name = columnText(columns.get(), 1);
        // The fields read are name (1), type (2), not-null flag (3), place in the primary key (5)
        // and hidden or generated kind (6). The index test must come first: it keeps a third
        // column from reading past kColumns.
        const bool matches =
            index < std::size(kColumns) && sameName(name, kColumns[index].name) &&
            sameName(columnText(columns.get(), 2), kColumns[index].type) &&
            sqlite3_column_int(columns.get(), 3) == 1 &&
            (sqlite3_column_int(columns.get(), 5) != 0) == kColumns[index].primaryKey &&
            sqlite3_column_int(columns.get(), 6) == 0;
        if (!matches && problem.empty()) {
            problem = std::string("its table prefs has another layout (column '") + name + "')";
        }
        ++index;
    }
    if (code != SQLITE_DONE) {
        return false;
    }
    // Catches a table that is too short: with the key column alone every row matches, but index
    // ends at 1.
    if (problem.empty() && index != std::size(kColumns)) {
        problem = "its table prefs has " + std::to_string(index) + " columns";
    }
    layout = problem.empty() ? Layout::Ours : Layout::Foreign;
    return true;
}

PrefDatabase::OpenResult PrefDatabase::open(const std::filesystem::path& path,
                                            std::chrono::milliseconds busyTimeout, int maxPages,
                                            PrefTable& values) {
    OpenResult result;
    // A FIFO, a device or a directory in the file's place: SQLite would say "disk I/O error".
    std::error_code ec;
    const auto kind = std::filesystem::status(path, ec).type();
    if (!ec && kind != std::filesystem::file_type::regular) {
        result.status = OpenStatus::Damaged;
        result.error = "it is not a regular file";
        return result;
    }
    auto db = std::make_unique<PrefDatabase>();
    configureSqliteMemory();
    SqliteFile file = openSqliteFile(path, true);
    sqlite3* raw = file.db;
    int code = file.code;
    db->connection_.reset(raw);
    if (code != SQLITE_OK) {
        result.error = describe(raw, code);
        return result;
    }
    sqlite3* handle = raw;
    sqlite3_extended_result_codes(handle, 1);
    // Opening may wait for another process's commit a little longer than a save does.
    auto openWait = std::max(busyTimeout, std::chrono::milliseconds(2000));
    sqlite3_busy_timeout(handle, static_cast<int>(openWait.count()));

    auto fail = [&](int failCode) {
        result.status = isDamage(failCode) ? OpenStatus::Damaged : OpenStatus::Failed;
        result.error = describe(handle, failCode);
        return std::move(result);
    };

    // Reading the schema is the first access to the file: a file that is not a database, or a
    // damaged one, shows here.
    Statement check;
    if (!db->prepare("PRAGMA quick_check", check, code)) {
        return fail(code);
    }
    code = sqlite3_step(check.get());
    if (code != SQLITE_ROW) {
        return fail(code);
    }
    const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::strcmp(verdict, "ok") != 0) {
        result.status = OpenStatus::Damaged;
        result.error = std::string("integrity check: ") + (verdict ? verdict : "?");
        return result;
    }
    check.reset();

    Statement version;
    if (!db->prepare("PRAGMA user_version", version, code)) {
        return fail(code);
    }
    code = sqlite3_step(version.get());
    if (code != SQLITE_ROW) {
        return fail(code);
    }
    int schema = sqlite3_column_int(version.get(), 0);
    version.reset();
    if (schema > kSchemaVersion) {
        result.error = "written by a newer version (schema " + std::to_string(schema) + ")";
        return result;
    }

    Layout layout = Layout::Empty;
    std::string problem;
    if (!db->inspectLayout(layout, problem, code)) {
        return fail(code);
    }
    if (layout == Layout::Foreign || schema < 0 ||
        (layout == Layout::Empty && schema == kSchemaVersion)) {
        // Another program's database, or one edited by hand: as unusable to us as a damaged
        // file, and it is left as it is for the caller to move aside.
        result.status = OpenStatus::Damaged;
        if (problem.empty()) {
            problem = schema < 0 ? "its version mark is " + std::to_string(schema)
                                 : std::string("it has no table prefs");
        }
        result.error = "not a preference database: " + problem;
        return result;
    }

    const bool writable = !file.readOnly && !sqlite3_db_readonly(handle, "main");
    // A file with nothing in it yet (a first start) has nothing a power cut could spoil: it is
    // set up without waiting for the disk, and a torn one would only be moved aside next time.
    Statement pages;
    const bool fresh = writable && db->prepare("PRAGMA page_count", pages, code) &&
                       sqlite3_step(pages.get()) == SQLITE_ROW &&
                       sqlite3_column_int(pages.get(), 0) == 0;
    pages.reset();
    if (fresh) {
        db->exec("PRAGMA synchronous = OFF", code);
    }
    const bool wal = writable && switchToWriteAheadLog(handle);
    if (wal) {
        leaveCheckpointsToTheStore(handle);
        sqlite3_wal_hook(handle, &PrefDatabase::onCommit, db.get());
    }
    if (maxPages > 0) {
        std::string limit = "PRAGMA max_page_count = " + std::to_string(maxPages);
        db->exec(limit.c_str(), code);
    }
    if (writable && schema == 0) {
        if (!db->exec("BEGIN IMMEDIATE;"
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "  key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
                      "PRAGMA user_version = 1;"
                      "COMMIT;",
                      code)) {
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return fail(code);
        }
    }
    syncCommitsFor(handle, wal);
    if (wal && writable && schema != 0) {
        // A log that was copied back into the file starts over with the next commit, which waits
        // for the disk to write the log's header. That commit is made here, rewriting the version
        // mark, so no save in a frame waits for it; a file busy in another process is not
        // waited for (the first save then does it).
        sqlite3_busy_timeout(handle, 0);
        if (!db->exec("BEGIN IMMEDIATE; PRAGMA user_version = 1; COMMIT;", code) &&
            !sqlite3_get_autocommit(handle)) {
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        sqlite3_busy_timeout(handle, static_cast<int>(openWait.count()));
    }

    if (layout == Layout::Empty && !writable) {
        // Read-only and never set up: nothing stored yet.
        result.status = OpenStatus::Ok;
        result.readOnly = true;
        result.error = file.readOnly ? file.why : "the file is read-only";
        return result;
    }
    Statement load;
    if (!db->prepare("SELECT key, value FROM prefs", load, code)) {
        return fail(code);
    }
    while ((code = sqlite3_step(load.get())) == SQLITE_ROW) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(load.get(), 0));
        int keySize = sqlite3_column_bytes(load.get(), 0);
        if (!key) {
            continue;
        }
        std::string_view name(key, static_cast<std::size_t>(keySize));
        switch (sqlite3_column_type(load.get(), 1)) {
            case SQLITE_INTEGER: {
                sqlite3_int64 number = sqlite3_column_int64(load.get(), 1);
                if (number < INT32_MIN || number > INT32_MAX) {
                    logWarning("Preference store: skipping out-of-range integer of key " +
                               std::string(name));
                    break;
                }
                values.set(name, static_cast<std::int32_t>(number));
                break;
            }
            case SQLITE_FLOAT: {
                // Converting a finite number beyond the float range is undefined.
                double real = sqlite3_column_double(load.get(), 1);
                if (std::isfinite(real) && std::fabs(real) > FLT_MAX) {
                    logWarning("Preference store: skipping out-of-range number of key " +
                               std::string(name));
                    break;
                }
                values.set(name, static_cast<float>(real));
                break;
            }
            case SQLITE_TEXT: {
                const auto* text =
                    reinterpret_cast<const char*>(sqlite3_column_text(load.get(), 1));
                int size = sqlite3_column_bytes(load.get(), 1);
                values.set(name, std::string(text ? text : "", static_cast<std::size_t>(size)));
                break;
            }
            default:
                logWarning("Preference store: skipping value of unknown type of key " +
                           std::string(name));
                break;
        }
    }
    if (code != SQLITE_DONE) {
        return fail(code);
    }
    load.reset();
    result.status = OpenStatus::Ok;
    if (!writable) {
        // Its values are all read; nothing will be written through it.
        result.readOnly = true;
        result.error = file.readOnly ? file.why : "the file is read-only";
        return result;
    }
    sqlite3_busy_timeout(handle, static_cast<int>(busyTimeout.count()));
    result.db = std::move(db);
    return result;
}

int PrefDatabase::onCommit(void* self, sqlite3* /*db*/, const char* /*name*/, int pages) {
    static_cast<PrefDatabase*>(self)->logPages_ = pages;
    return SQLITE_OK;
}

bool PrefDatabase::checkpoint(bool truncate) {
    int logged = 0;
    int copied = 0;
    const int code = sqlite3_wal_checkpoint_v2(
        connection_.get(), "main",
        truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
    if (code == SQLITE_OK && logged == copied) {
        logPages_ = truncate ? 0 : logPages_;
        return true;
    }
    return false;
}

// Applies all changes or none. An entry with a value is inserted or updated, one without is
// deleted; on false, busy tells whether another user of the database was in the way.
bool PrefDatabase::write(const PrefChanges& changes, bool& busy, std::string& error) {
    int code = SQLITE_OK;
    sqlite3* handle = connection_.get();
    auto failed = [&] {
        // Read before the ROLLBACK, which would replace the connection's message.
        error = describe(handle, code);
        busy = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED;
        // Some errors, such as a full disk, can make SQLite roll back by itself; autocommit is
        // then on again and no ROLLBACK is due.
        if (!sqlite3_get_autocommit(handle)) {
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (upsert_) {
            sqlite3_reset(upsert_.get());
        }
        if (erase_) {
            sqlite3_reset(erase_.get());
        }
        return false;
    };
    // Both statements are prepared on the first write and kept for later ones, which is why
    // failed() resets them.
    if (!upsert_ && !prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             upsert_, code)) {
        return failed();
    }
    if (!erase_ && !prepare("DELETE FROM prefs WHERE key = ?1", erase_, code)) {
        return failed();
    }
    // Takes the write lock at once, so contention shows up here, after the busy timeout, before a
    // row is touched.
    if (!exec("BEGIN IMMEDIATE", code)) {
        return failed();
    }
    for (const auto& [key, value] : changes) {
        sqlite3_stmt* statement = value ? upsert_.get() : erase_.get();
        sqlite3_bind_text(statement, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        if (value) {
            if (const auto* number = std::get_if<std::int32_t>(&*value)) {
                sqlite3_bind_int(statement, 2, *number);
            } else if (const auto* real = std::get_if<float>(&*value)) {
                // Widening a float to double is exact, so loading gives back the same float.
                sqlite3_bind_double(statement, 2, *real);
            } else {
                const auto& text = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        code = sqlite3_step(statement);
        // The code from the step is already saved. The statement must be reset before the next
        // entry can bind to it, and clearing lets go of the copied text.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        // Deleting a key that is not stored also ends in SQLITE_DONE, so it counts as success.
        if (code != SQLITE_DONE) {
            return failed();
        }
    }
    // A commit that fails as busy leaves the transaction open, and failed() then rolls it back.
    if (!exec("COMMIT", code)) {
        return failed();
    }
    return true;
}

}  // namespace engine
