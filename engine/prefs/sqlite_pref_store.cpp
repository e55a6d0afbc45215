/*
 * Keeps preferences in memory and copies changes to an SQLite file on request. Each change updates
 * values_, which answers all reads, and is noted in pending_ under its key; save() hands pending_
 * to the database and empties it only after a successful write. The constructor settles whether a
 * database stands behind the object: if db_ stays null, the store works from memory and notes
 * nothing as pending.
 */
#include "engine/prefs/sqlite_pref_store.hpp"

#include <system_error>

#include "engine/log.hpp"
#include "engine/prefs/pref_database.hpp"
#include "engine/prefs/pref_files.hpp"

namespace engine {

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
    if (!prefs_files::ensureDirectory(dataDir, error)) {
        logError("Preference store: cannot create " + dataDir.string() + " (" + error +
                 "); keeping values in memory only");
        return;
    }
    prefs_files::ensureOwnerOnlyFile(path_);
    auto opened = PrefDatabase::open(path_, options_.busyTimeout, options_.maxPages, values_);
    if (opened.status == PrefDatabase::OpenStatus::Damaged) {
        // The open call was given values_ to fill, so whatever it left there is dropped before a
        // new file is read into the same table.
        values_ = PrefTable();
        // Lets go of any connection before the file under it is renamed.
        opened.db.reset();
        std::filesystem::path aside = prefs_files::moveAside(path_);
        if (aside.empty()) {
            logError("Preference store: " + path_.string() + " is unusable (" + opened.error +
                     ") and cannot be moved aside; keeping values in memory only");
            return;
        }
        logError("Preference store: " + path_.string() + " is unusable (" + opened.error +
                 "); moved it to " + aside.string() + " and starting afresh");
        prefs_files::ensureOwnerOnlyFile(path_);
        opened = PrefDatabase::open(path_, options_.busyTimeout, options_.maxPages, values_);
    }
    // Also catches a second Damaged result: moving aside is tried once, then the store falls back
    // to memory.
    if (opened.status != PrefDatabase::OpenStatus::Ok) {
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

// A deletion is kept as an entry without a value, so that save() can carry it to the database.
// Later changes to a key replace earlier ones: setInt("a", 1), then deleteKey("a"), leaves one
// pending entry, the deletion.
void SqlitePrefStore::change(std::string_view key, std::optional<PrefValue> value) {
    if (value) {
        values_.set(key, *value);
    } else {
        values_.erase(key);
    }
    // Without a database save() never clears pending_, so entries added here would pile up.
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
    bool busy = false;
    std::string error;
    if (!db_->write(pending_, busy, error)) {
        // A busy file leaves failing_ alone, so a real write error after it is still logged.
        if (busy) {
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
