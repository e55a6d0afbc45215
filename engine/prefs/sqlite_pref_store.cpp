#include "engine/prefs/sqlite_pref_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <system_error>

#include "engine/log.hpp"

namespace engine {
namespace {

constexpr int kSchemaVersion = 1;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct ConnectionDeleter {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Connection = std::unique_ptr<sqlite3, ConnectionDeleter>;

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
    int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Creates the directory (owner-only) when it is missing.
bool ensureDirectory(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        return true;
    }
    if (std::filesystem::exists(dir, ec)) {
        error = "not a directory";
        return false;
    }
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    return true;
}

// Creates the database file with mode 0600, or takes group and other access away from an
// existing one. SQLite gives its journal the same mode as the database.
void ensureOwnerOnlyFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::chmod(path.c_str(), info.st_mode & S_IRWXU);
    }
}

std::string timeSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Renames the file (and any journal beside it) with a ".damaged-<time>" suffix; returns the new
// name of the database file, or empty when it could not be renamed.
std::filesystem::path moveAside(const std::filesystem::path& path) {
    std::string suffix = ".damaged-" + timeSuffix();
    std::filesystem::path target = path.string() + suffix;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
        target = path.string() + suffix + "-" + std::to_string(n);
    }
    std::string used = target.string().substr(path.string().size());
    std::filesystem::rename(path, target, ec);
    if (ec) {
        return {};
    }
    for (const char* extra : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = path.string() + extra;
        if (std::filesystem::exists(side, ec)) {
            std::filesystem::rename(side, side.string() + used, ec);
        }
    }
    return target;
}

}  // namespace

// The open connection and its prepared statements.
class SqlitePrefStore::Database {
  public:
    enum class OpenStatus { Ok, Damaged, Failed };

    struct OpenResult {
        OpenStatus status = OpenStatus::Failed;
        std::unique_ptr<Database> db;
        std::string error;
    };

    static OpenResult open(const std::filesystem::path& path, const Options& options,
                           PrefTable& values);

    // Writes the changes in one transaction; on failure nothing is written.
    bool write(const std::map<std::string, std::optional<PrefValue>, std::less<>>& changes,
               int& code, std::string& error);

  private:
    bool exec(const char* sql, int& code);
    bool prepare(const char* sql, Statement& statement, int& code);

    Connection connection_;
    Statement upsert_;
    Statement erase_;
};

bool SqlitePrefStore::Database::exec(const char* sql, int& code) {
    code = sqlite3_exec(connection_.get(), sql, nullptr, nullptr, nullptr);
    return code == SQLITE_OK;
}

bool SqlitePrefStore::Database::prepare(const char* sql, Statement& statement, int& code) {
    sqlite3_stmt* raw = nullptr;
    code = sqlite3_prepare_v2(connection_.get(), sql, -1, &raw, nullptr);
    statement.reset(raw);
    return code == SQLITE_OK;
}

SqlitePrefStore::Database::OpenResult SqlitePrefStore::Database::open(
    const std::filesystem::path& path, const Options& options, PrefTable& values) {
    OpenResult result;
    auto db = std::make_unique<Database>();
    sqlite3* raw = nullptr;
    int code =
        sqlite3_open_v2(path.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    db->connection_.reset(raw);
    if (code != SQLITE_OK) {
        result.error = describe(raw, code);
        return result;
    }
    sqlite3* handle = raw;
    sqlite3_extended_result_codes(handle, 1);
    // Opening may wait for another process's commit a little longer than a save does.
    auto openWait = std::max(options.busyTimeout, std::chrono::milliseconds(2000));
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

    if (!db->exec("PRAGMA synchronous = FULL", code)) {
        return fail(code);
    }
    if (options.maxPages > 0) {
        std::string limit = "PRAGMA max_page_count = " + std::to_string(options.maxPages);
        db->exec(limit.c_str(), code);
    }
    if (!sqlite3_db_readonly(handle, "main") && schema == 0) {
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

    Statement load;
    if (!db->prepare("SELECT key, value FROM prefs", load, code)) {
        // A database of another layout is as unusable to us as a damaged one.
        if ((code & 0xff) == SQLITE_ERROR && schema == kSchemaVersion) {
            result.status = OpenStatus::Damaged;
            result.error = describe(handle, code);
            return result;
        }
        if ((code & 0xff) == SQLITE_ERROR && schema == 0) {
            // Read-only and never set up: nothing stored yet.
            result.status = OpenStatus::Ok;
            result.db = std::move(db);
            return result;
        }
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
            case SQLITE_FLOAT:
                values.set(name, static_cast<float>(sqlite3_column_double(load.get(), 1)));
                break;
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
    sqlite3_busy_timeout(handle, static_cast<int>(options.busyTimeout.count()));
    result.status = OpenStatus::Ok;
    result.db = std::move(db);
    return result;
}

bool SqlitePrefStore::Database::write(
    const std::map<std::string, std::optional<PrefValue>, std::less<>>& changes, int& code,
    std::string& error) {
    sqlite3* handle = connection_.get();
    auto failed = [&] {
        error = describe(handle, code);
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
    if (!upsert_ && !prepare("INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                             "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                             upsert_, code)) {
        return failed();
    }
    if (!erase_ && !prepare("DELETE FROM prefs WHERE key = ?1", erase_, code)) {
        return failed();
    }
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
                sqlite3_bind_double(statement, 2, *real);
            } else {
                const auto& text = std::get<std::string>(*value);
                sqlite3_bind_text(statement, 2, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        code = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (code != SQLITE_DONE) {
            return failed();
        }
    }
    if (!exec("COMMIT", code)) {
        return failed();
    }
    return true;
}

SqlitePrefStore::SqlitePrefStore(std::filesystem::path dataDir, Options options)
    : options_(options) {
    // An absolute path never reads as an SQLite URI ("file:...") with options of its own.
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(dataDir, ec);
    if (!ec) {
        dataDir = absolute;
    }
    path_ = dataDir / kFileName;
    std::string error;
    if (!ensureDirectory(dataDir, error)) {
        logError("Preference store: cannot create " + dataDir.string() + " (" + error +
                 "); keeping values in memory only");
        return;
    }
    ensureOwnerOnlyFile(path_);
    auto opened = Database::open(path_, options_, values_);
    if (opened.status == Database::OpenStatus::Damaged) {
        values_ = PrefTable();
        opened.db.reset();
        std::filesystem::path aside = moveAside(path_);
        if (aside.empty()) {
            logError("Preference store: " + path_.string() + " is unusable (" + opened.error +
                     ") and cannot be moved aside; keeping values in memory only");
            return;
        }
        logError("Preference store: " + path_.string() + " is unusable (" + opened.error +
                 "); moved it to " + aside.string() + " and starting afresh");
        ensureOwnerOnlyFile(path_);
        opened = Database::open(path_, options_, values_);
    }
    if (opened.status != Database::OpenStatus::Ok) {
        values_ = PrefTable();
        logError("Preference store: cannot open " + path_.string() + " (" + opened.error +
                 "); keeping values in memory only");
        return;
    }
    db_ = std::move(opened.db);
}

SqlitePrefStore::~SqlitePrefStore() {
    if (!pending_.empty()) {
        save();
    }
}

void SqlitePrefStore::change(std::string_view key, std::optional<PrefValue> value) {
    if (value) {
        values_.set(key, *value);
    } else {
        values_.erase(key);
    }
    if (!db_) {
        return;
    }
    auto it = pending_.find(key);
    if (it == pending_.end()) {
        pending_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

void SqlitePrefStore::setInt(std::string_view key, std::int32_t value) {
    change(key, value);
}

void SqlitePrefStore::setFloat(std::string_view key, float value) {
    change(key, value);
}

void SqlitePrefStore::setString(std::string_view key, std::string_view value) {
    change(key, PrefValue(std::string(value)));
}

void SqlitePrefStore::deleteKey(std::string_view key) {
    change(key, std::nullopt);
}

bool SqlitePrefStore::save() {
    if (!db_) {
        return false;
    }
    if (pending_.empty()) {
        return true;
    }
    int code = SQLITE_OK;
    std::string error;
    if (!db_->write(pending_, code, error)) {
        if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED) {
            logWarning("Preference store: " + path_.string() +
                       " is busy in another process; the changes stay pending");
        } else {
            // A store that cannot be written says so once, not at every save.
            if (!failing_) {
                logError("Preference store: cannot write " + path_.string() + " (" + error +
                         "); the changes stay in memory");
            }
            failing_ = true;
        }
        return false;
    }
    pending_.clear();
    if (failing_) {
        failing_ = false;
        logInfo("Preference store: " + path_.string() + " written again");
    }
    return true;
}

}  // namespace engine
