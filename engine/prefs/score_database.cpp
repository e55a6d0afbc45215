/*
 * Keeps score rows in one SQLite table and makes that table again when it cannot be used. Objects
 * from open and openInMemory have passed ensureTable; after that, rows and insert ask usable
 * whether the file may be touched, work through readRows and tryInsert, and try once more after
 * rebuild when the result code points at damage. When another file has taken the path's place,
 * usable hands over to follow, which swaps the connection under the same object. The cached
 * statements belong to the current connection and table, so they are reset before either goes.
 */
#include "engine/prefs/score_database.hpp"

#include <sqlite3.h>

#include <array>
#include <climits>
#include <string_view>

#include "engine/log.hpp"
#include "engine/prefs/sqlite_journal.hpp"
#include "engine/prefs/sqlite_memory.hpp"
#include "engine/prefs/sqlite_open.hpp"

namespace engine {
namespace {

// Runs a statement that returns no rows and makes it ready for its next use.
int stepOnce(sqlite3_stmt* statement) {
    // The step's own code is returned, and success is SQLITE_DONE. A reset keeps the bindings, so
    // they are cleared separately; otherwise the cached statement would hold the last row's texts
    // until its next use.
    const int code = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return code;
}

// ensureTable compares these by position with the table's columns, so the order must stay that of
// kCreate. A column added to kCreate alone would make every new table look foreign and be dropped
// at the next opening.
constexpr std::array<std::string_view, 8> kColumns = {
    "id", "board", "nickname", "score", "time", "used_key", "check_digest", "game_id"};
// Tables written before game ids have every column but the last.
constexpr std::size_t kColumnsWithoutGameId = kColumns.size() - 1;

// The index holds the board and then the sort keys of readRows, so a board can be read in rank
// order without sorting. CREATE TABLE fails if the table exists; ensureTable runs this only when
// there is none, and rebuild drops it first.
constexpr const char* kCreate =
    "CREATE TABLE score_rows("
    "  id INTEGER PRIMARY KEY, board TEXT NOT NULL, nickname TEXT NOT NULL,"
    "  score INTEGER NOT NULL, time INTEGER NOT NULL, used_key INTEGER NOT NULL,"
    "  check_digest TEXT NOT NULL, game_id TEXT NOT NULL DEFAULT '');"
    "CREATE INDEX IF NOT EXISTS score_rows_rank ON score_rows(board, score DESC, time, id);";

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT. SQLITE_ERROR counts because a statement that does not fit the table
// fails to prepare with it. SQLITE_BUSY or SQLITE_FULL do not count, since a rebuild would throw
// away good rows for a passing condition.
bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_MISMATCH ||
           primary == SQLITE_ERROR;
}

// The connection's message is added only when it says more than the code's general text. It speaks
// of the latest call on that connection, so later calls can change it.
std::string describe(sqlite3* db, int code) {
    std::string text = sqlite3_errstr(code);
    if (db != nullptr) {
        const char* detail = sqlite3_errmsg(db);
        if (detail != nullptr && text != detail) {
            text += ": ";
            text += detail;
        }
    }
    return text;
}

// The text is fetched before its size because fetching may convert the value, and the size must be
// that of the converted form. A NULL column gives a null pointer and so an empty string.
std::string columnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    return text != nullptr ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// SQLITE_TRANSIENT makes SQLite copy the text during the call, so the view may end right after it,
// and the explicit size means no terminating zero is needed.
void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

}  // namespace

bool ScoreDatabase::ownsObject(const char* type, const char* name) {
    // SQLite's names ignore case.
    return (sqlite3_stricmp(type, "table") == 0 && sqlite3_stricmp(name, "score_rows") == 0) ||
           (sqlite3_stricmp(type, "index") == 0 && sqlite3_stricmp(name, "score_rows_rank") == 0);
}

void ScoreDatabase::StatementDeleter::operator()(sqlite3_stmt* statement) const {
    sqlite3_finalize(statement);
}

// Takes over the connection, which the destructor closes. That is why open and setUp can simply
// return null when ensureTable fails.
ScoreDatabase::ScoreDatabase(Private, sqlite3* connection) : db_(connection) {}

ScoreDatabase::~ScoreDatabase() {
    // Members are destroyed only after this body, so the statements are finalized by hand;
    // sqlite3_close_v2 would otherwise keep the connection alive until the last of them is gone.
    select_.reset();
    insert_.reset();
    erase_.reset();
    replace_.reset();
    // Its rows into the file, as the preference store does it: only from a log that checks out.
    if (check_ && !readOnly_ && check_->full(db_).empty()) {
        // A passive checkpoint copies what it can without waiting for other connections. What it
        // leaves stays in the log, so its result is not needed.
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    sqlite3_close_v2(db_);
}

std::unique_ptr<ScoreDatabase> ScoreDatabase::open(const std::filesystem::path& path,
                                                   std::chrono::milliseconds busyTimeout) {
    // Has to come before the connection is opened, because SQLite refuses this setting once it is
    // initialized.
    configureSqliteMemory();
    // A path, never a URI: the file name cannot carry options of its own.
    const SqliteFile file = openSqliteFile(path, false);
    if (file.code != SQLITE_OK) {
        logWarning("Score table: cannot open " + path.string() + " (" +
                   describe(file.db, file.code) + "); scores are kept in memory only");
        // A failed open usually still leaves a handle, which carries the error text and must be
        // closed after it was read; closing null does nothing.
        sqlite3_close_v2(file.db);
        return nullptr;
    }
    sqlite3_extended_result_codes(file.db, 1);
    auto db = std::make_unique<ScoreDatabase>(Private{}, file.db);
    db->where_ = path.string();
    db->readOnly_ = file.readOnly;
    db->busyTimeout_ = busyTimeout;
    // The timeout and the journal mode come before ensureTable, which may already have to write.
    db->configure(busyTimeout);
    db->check_.emplace(path);
    if (!db->ensureTable()) {
        return nullptr;
    }
    return db;
}

// These settings belong to the connection and not to this object, so follow applies them again to
// the one it opens.
void ScoreDatabase::configure(std::chrono::milliseconds busyTimeout) {
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
    if (!readOnly_) {
        useWriteAheadLog(db_);
        leaveCheckpointsToTheStore(db_);
    }
}

bool ScoreDatabase::usable(std::string& why) {
    // Without a check there is no file that could be damaged, as with a database in memory.
    if (!check_) {
        return true;
    }
    // While nothing is at the path, as between moving the old file aside and making the new one,
    // there is nothing to follow and the quick check decides.
    if (check_->replaced() && std::filesystem::exists(check_->path())) {
        return follow(why);
    }
    why = check_->quick(db_);
    if (why.empty()) {
        // The file is good again, so the next damage is worth a new warning.
        damageReported_ = false;
        return true;
    }
    why = "the file was damaged while the game ran: " + why;
    return false;
}

// The preference store moved the damaged file aside and made a new one (or another program put
// one there): the rows still readable go with the table into it.
bool ScoreDatabase::follow(std::string& why) {
    // Read before anything is closed: the old connection still refers to the file it opened, even
    // after that was moved.
    const std::vector<StoredScoreRow> carried = allRows();
    const SqliteFile file = openSqliteFile(check_->path(), false);
    if (file.code != SQLITE_OK) {
        // The old connection, its statements and its check are still in place here, so a later
        // call can try to follow again.
        why = "the new file cannot be opened: " + describe(file.db, file.code);
        sqlite3_close_v2(file.db);
        return false;
    }
    select_.reset();
    insert_.reset();
    erase_.reset();
    replace_.reset();
    sqlite3_close_v2(db_);
    db_ = file.db;
    sqlite3_extended_result_codes(db_, 1);
    readOnly_ = file.readOnly;
    withoutGameIds_ = false;
    configure(busyTimeout_);
    const std::filesystem::path path = check_->path();  // emplace ends the old check first
    check_.emplace(path);
    if (!ensureTable()) {
        why = "the new file has no usable score table";
        return false;
    }
    for (const StoredScoreRow& row : carried) {
        int code = SQLITE_OK;
        // Without a prune function no row is dropped for its rank, and a row that fails does not
        // stop the others. A carried row with a game id replaces one of the same board and game
        // already in the new file, so it is not doubled.
        tryInsert(row, {}, code);
    }
    logInfo("Score table: follows the new file " + where_ + " with " +
            std::to_string(carried.size()) + " rows carried over");
    damageReported_ = false;
    return true;
}

// Reading ends at the first step that gives no row, be it the end or damage, and the rows read so
// far are kept. readRows, in contrast, gives a whole board or nothing. Ids are left out because
// the receiving table assigns its own.
std::vector<StoredScoreRow> ScoreDatabase::allRows() {
    std::vector<StoredScoreRow> out;
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT board, nickname, score, time, used_key, check_digest, game_id "
                           "FROM score_rows",
                           -1, &raw, nullptr) != SQLITE_OK) {
        sqlite3_finalize(raw);
        raw = nullptr;
        // A table from before game ids, not yet given the column.
        if (sqlite3_prepare_v2(db_,
                               "SELECT board, nickname, score, time, used_key, check_digest, '' "
                               "FROM score_rows",
                               -1, &raw, nullptr) != SQLITE_OK) {
            sqlite3_finalize(raw);
            return out;
        }
    }
    Statement all(raw);
    while (sqlite3_step(all.get()) == SQLITE_ROW) {
        StoredScoreRow row;
        row.board = columnText(all.get(), 0);
        row.nickname = columnText(all.get(), 1);
        row.score = sqlite3_column_int(all.get(), 2);
        row.time = sqlite3_column_int64(all.get(), 3);
        row.usedKey = sqlite3_column_int(all.get(), 4);
        row.check = columnText(all.get(), 5);
        row.gameId = columnText(all.get(), 6);
        out.push_back(std::move(row));
    }
    return out;
}

std::size_t ScoreDatabase::carryRows(const std::filesystem::path& from,
                                     const std::filesystem::path& to,
                                     std::chrono::milliseconds busyTimeout) {
    configureSqliteMemory();
    // The log's index is made again from the log, checking each page: the old one still counts
    // the damaged pages. Nothing but the index is written, and the log is never copied into the
    // file, which stays as it was moved aside.
    std::error_code ec;
    // With an error code passed in, a missing index file does not throw, and the outcome is not
    // looked at.
    std::filesystem::remove(from.string() + "-shm", ec);
    sqlite3* raw = nullptr;
    // Opened for writing because making the index again needs it. SQLITE_OPEN_CREATE is left out,
    // so a missing file is an error and not a new empty database.
    if (sqlite3_open_v2(from.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close_v2(raw);
        return 0;
    }
    // Set before the first read, so that closing this connection does not copy the log into the
    // file.
    leaveCheckpointsToTheStore(raw);
    // Built straight on the connection, without ensureTable, which could drop the very table to be
    // read. Its check_ stays empty, so the destructor closes it without a checkpoint.
    ScoreDatabase old(Private{}, raw);
    const std::vector<StoredScoreRow> rows = old.allRows();
    if (rows.empty()) {
        return 0;
    }
    std::unique_ptr<ScoreDatabase> target = open(to, busyTimeout);
    if (!target) {
        return 0;
    }
    std::size_t copied = 0;
    for (const StoredScoreRow& row : rows) {
        int code = SQLITE_OK;
        // Each row is tried by itself: if the second of three fails, the other two are still
        // copied and 2 is returned.
        copied += target->tryInsert(row, {}, code) != 0 ? 1 : 0;
    }
    return copied;
}

std::unique_ptr<ScoreDatabase> ScoreDatabase::openInMemory() {
    configureSqliteMemory();
    sqlite3* raw = nullptr;
    const int code = sqlite3_open_v2(
        ":memory:", &raw,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_MEMORY,
        nullptr);
    if (code != SQLITE_OK) {
        logError("Score table: cannot make an in-memory database (" + describe(raw, code) + ")");
        sqlite3_close_v2(raw);
        return nullptr;
    }
    // setUp sets no check_ and calls no configure, as a database in memory has no file to test and
    // no log to write.
    return setUp(raw, "memory");
}

std::unique_ptr<ScoreDatabase> ScoreDatabase::setUp(sqlite3* connection, const std::string& where) {
    sqlite3_extended_result_codes(connection, 1);
    auto db = std::make_unique<ScoreDatabase>(Private{}, connection);
    db->where_ = where;
    if (!db->ensureTable()) {
        return nullptr;
    }
    return db;
}

bool ScoreDatabase::prepare(Statement& statement, const char* sql, int& code) {
    // A statement already made is kept and `sql` is not looked at, so whatever changes the wanted
    // text, as withoutGameIds_ does for select_, has to go with a reset of the statement.
    if (statement) {
        return true;
    }
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr);
    statement.reset(raw);
    return code == SQLITE_OK;
}

// The table is ours when its columns are exactly ours, in order; anything else is rebuilt.
bool ScoreDatabase::ensureTable() {
    sqlite3_stmt* raw = nullptr;
    int code = sqlite3_prepare_v2(db_, "PRAGMA table_info(score_rows)", -1, &raw, nullptr);
    Statement info(raw);
    if (code != SQLITE_OK) {
        return rebuild(describe(db_, code));
    }
    std::size_t count = 0;
    bool matches = true;
    while ((code = sqlite3_step(info.get())) == SQLITE_ROW) {
        const std::string name = columnText(info.get(), 1);
        // The count is tested before it is used as an index, so a ninth column ends the match
        // instead of reading past the array. A table that stops after check_digest leaves matches
        // true and count 7, the case that gets game_id added.
        matches = matches && count < kColumns.size() && name == kColumns[count];
        ++count;
    }
    // Finalized before the schema is changed below, since a statement still reading can block
    // that.
    info.reset();
    if (code != SQLITE_DONE) {
        return rebuild(describe(db_, code));
    }
    if (count == 0 && readOnly_) {
        return false;  // nothing stored, and nothing to store it in: scores stay in memory
    }
    if (count == 0) {
        // A file from before the score table, or a new one: no warning, nothing was lost.
        code = sqlite3_exec(db_, kCreate, nullptr, nullptr, nullptr);
        if (code != SQLITE_OK) {
            logWarning("Score table: cannot create it in " + where_ + " (" + describe(db_, code) +
                       ")");
            return false;
        }
        return true;
    }
    if (matches && count == kColumnsWithoutGameId) {
        // A table from before game ids: its rows stay, with an empty id.
        code =
            sqlite3_exec(db_, "ALTER TABLE score_rows ADD COLUMN game_id TEXT NOT NULL DEFAULT ''",
                         nullptr, nullptr, nullptr);
        // If the column cannot be added, the old rows remain readable: readRows selects an empty
        // id in its place and tryInsert refuses to write.
        withoutGameIds_ = code != SQLITE_OK;
        return true;
    }
    // The count matters even when all names fit: five right columns leave matches true, but 5 is
    // neither 7 nor 8.
    if (!matches || count != kColumns.size()) {
        return rebuild("its columns are not the score table's");
    }
    return true;
}

bool ScoreDatabase::rebuild(const std::string& why) {
    logWarning("Score table: the table in " + where_ + " is damaged (" + why +
               "); it is rebuilt empty");
    // A statement still in use would keep DROP TABLE from running, and select_ may have been made
    // for a table without game ids.
    select_.reset();
    insert_.reset();
    erase_.reset();
    replace_.reset();
    withoutGameIds_ = false;
    // One transaction, so a failure between drop and create leaves the old table instead of none.
    // The drop takes the table's index along, and kCreate makes it anew.
    std::string script =
        std::string("BEGIN IMMEDIATE; DROP TABLE IF EXISTS score_rows;") + kCreate + "COMMIT;";
    const int code = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        // The script stops at its first error, so the transaction may still be open. If BEGIN
        // itself failed there is none, autocommit is on, and a ROLLBACK would only be another
        // error.
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        logWarning("Score table: cannot rebuild it (" + describe(db_, code) + ")");
        return false;
    }
    return true;
}

bool ScoreDatabase::readRows(std::string_view board, std::vector<StoredScoreRow>& out, int& code) {
    out.clear();
    if (!prepare(select_,
                 withoutGameIds_
                     ? "SELECT id, nickname, score, time, used_key, check_digest, '' "
                       "FROM score_rows WHERE board = ?1 ORDER BY score DESC, time ASC, id ASC"
                     : "SELECT id, nickname, score, time, used_key, check_digest, game_id "
                       "FROM score_rows WHERE board = ?1 ORDER BY score DESC, time ASC, id ASC",
                 code)) {
        return false;
    }
    sqlite3_stmt* statement = select_.get();
    bindText(statement, 1, board);
    while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
        // Read in 64 bits, because sqlite3_column_int would cut 4294967301 down to 5 and pass it
        // off as a score. A row out of range is skipped without failing the board.
        const sqlite3_int64 score = sqlite3_column_int64(statement, 2);
        const sqlite3_int64 usedKey = sqlite3_column_int64(statement, 4);
        if (score < INT32_MIN || score > INT32_MAX || usedKey < INT32_MIN || usedKey > INT32_MAX) {
            continue;  // cannot have been written by us
        }
        StoredScoreRow row;
        row.id = sqlite3_column_int64(statement, 0);
        row.board = std::string(board);
        row.nickname = columnText(statement, 1);
        row.score = static_cast<std::int32_t>(score);
        row.time = sqlite3_column_int64(statement, 3);
        row.usedKey = static_cast<std::int32_t>(usedKey);
        row.check = columnText(statement, 5);
        row.gameId = columnText(statement, 6);
        out.push_back(std::move(row));
    }
    // Done after an error too, since a statement left in mid-read would keep its read transaction
    // open; `code` still holds the step's result.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (code != SQLITE_DONE) {
        // Rows read before the error are dropped, so that nobody ranks or prunes by half a board.
        out.clear();
        return false;
    }
    return true;
}

bool ScoreDatabase::rows(std::string_view board, std::vector<StoredScoreRow>& out) {
    out.clear();
    std::string unusable;
    if (!usable(unusable)) {
        if (!damageReported_) {
            logWarning("Score table: cannot read " + where_ + " (" + unusable + ")");
            damageReported_ = true;
        }
        return false;
    }
    int code = SQLITE_OK;
    if (readRows(board, out, code)) {
        return true;
    }
    // Taken before rebuild, whose own calls would replace the connection's message.
    const std::string why = describe(db_, code);
    if (isDamage(code) && rebuild(why)) {
        // The rebuilt table is empty, so this read normally succeeds with no rows.
        return readRows(board, out, code);
    }
    logWarning("Score table: cannot read " + where_ + " (" + why + ")");
    return false;
}

std::int64_t ScoreDatabase::tryInsert(const StoredScoreRow& row, const Prune& prune, int& code) {
    // The way out for every failure: it ends a transaction that is still open and readies the
    // statements for their next use, while `code` keeps the reason for the caller.
    auto failed = [&] {
        if (sqlite3_get_autocommit(db_) == 0) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        if (insert_) {
            sqlite3_reset(insert_.get());
        }
        if (erase_) {
            sqlite3_reset(erase_.get());
        }
        if (replace_) {
            sqlite3_reset(replace_.get());
        }
        return std::int64_t{0};
    };
    if (withoutGameIds_) {
        // Only a file that cannot be written keeps a table without the column.
        code = SQLITE_READONLY;
        return failed();
    }
    // All three are prepared before the transaction begins, so one that does not fit the table
    // fails with nothing to undo.
    if (!prepare(insert_,
                 "INSERT INTO score_rows(board, nickname, score, time, used_key, check_digest, "
                 "game_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                 code) ||
        !prepare(erase_, "DELETE FROM score_rows WHERE id = ?1", code) ||
        !prepare(replace_, "DELETE FROM score_rows WHERE board = ?1 AND game_id = ?2", code)) {
        return failed();
    }
    // IMMEDIATE takes the write lock at once, so waiting for another writer happens here, under
    // the busy timeout, and not halfway through the changes.
    code = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (code != SQLITE_OK) {
        return failed();
    }
    if (!row.gameId.empty()) {
        // One game is one row: a later result of the same game takes the earlier one's place.
        sqlite3_stmt* replace = replace_.get();
        bindText(replace, 1, row.board);
        bindText(replace, 2, row.gameId);
        // Deleting no row also ends in SQLITE_DONE, so the first result of a game passes as well.
        code = stepOnce(replace);
        if (code != SQLITE_DONE) {
            return failed();
        }
    }
    sqlite3_stmt* insert = insert_.get();
    bindText(insert, 1, row.board);
    bindText(insert, 2, row.nickname);
    sqlite3_bind_int(insert, 3, row.score);
    sqlite3_bind_int64(insert, 4, row.time);
    sqlite3_bind_int(insert, 5, row.usedKey);
    bindText(insert, 6, row.check);
    bindText(insert, 7, row.gameId);
    code = stepOnce(insert);
    if (code != SQLITE_DONE) {
        return failed();
    }
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    if (prune) {
        std::vector<StoredScoreRow> all;
        // Read inside the transaction: the list has the new row, lacks the one it replaced, and
        // cannot be changed by another connection before the deletes. A prune that keeps ten rows
        // may get eleven and return one id; if that is the new row's, the id is still returned
        // below.
        if (!readRows(row.board, all, code)) {
            return failed();
        }
        for (std::int64_t gone : prune(id, all)) {
            sqlite3_bind_int64(erase_.get(), 1, gone);
            code = stepOnce(erase_.get());
            if (code != SQLITE_DONE) {
                return failed();
            }
        }
    }
    code = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    // A failed COMMIT can leave the transaction open; failed() then rolls it back, so neither the
    // insertion nor the deletions remain.
    if (code != SQLITE_OK) {
        return failed();
    }
    return id;
}

std::int64_t ScoreDatabase::insert(const StoredScoreRow& row, const Prune& prune,
                                   std::string& error) {
    if (!usable(error)) {
        damageReported_ = true;  // by the caller, with the row it keeps
        return 0;
    }
    if (readOnly_) {
        error = "the file cannot be written";
        return 0;
    }
    int code = SQLITE_OK;
    if (std::int64_t id = tryInsert(row, prune, code); id != 0) {
        return id;
    }
    const std::string why = describe(db_, code);
    // After a rebuild the new row goes into an empty table. For other codes, such as SQLITE_BUSY,
    // the table is left alone and the caller gets the reason.
    if (isDamage(code) && rebuild(why)) {
        if (std::int64_t id = tryInsert(row, prune, code); id != 0) {
            return id;
        }
    }
    error = describe(db_, code);
    return 0;
}

const std::string& ScoreDatabase::where() const {
    return where_;
}

}  // namespace engine
