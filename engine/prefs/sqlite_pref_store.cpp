/*
 * Keeps the preferences in a table in memory and carries changes over to one SQLite file. Setters
 * and deletions pass through change(), which updates values_ at once and, while a database is
 * open, queues the change in pending_ for save(). A save checks the file, writes the queue and,
 * once the log is long enough, checkpoints it. db_ and check_ are set and cleared together, so a
 * null db_ means memory only and check_ may be dereferenced wherever db_ is set. When a check
 * finds damage, rescue() replaces the file and refills it from values_.
 */
#include "engine/prefs/sqlite_pref_store.hpp"

#include <system_error>

#include "engine/log.hpp"
#include "engine/prefs/pref_database.hpp"
#include "engine/prefs/pref_files.hpp"
#include "engine/prefs/score_database.hpp"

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
    // Made before SQLite opens the path, so SQLite finds a file with owner-only access instead of
    // creating one itself. The result is empty on success, otherwise the reason.
    const std::string notMade = prefs_files::ensureOwnerOnlyFile(path_);
    if (!notMade.empty()) {
        // What SQLite would say ("unable to open database file") names no cause.
        logError("Preference store: cannot create " + path_.string() + " (" + notMade +
                 "); keeping values in memory only");
        return;
    }
    auto opened = PrefDatabase::open(path_, options_.busyTimeout, options_.maxPages, values_);
    if (opened.status == PrefDatabase::OpenStatus::Damaged) {
        // The failed open was given values_ to fill, so anything it left there is dropped, and its
        // connection is let go before the file is renamed.
        values_ = PrefTable();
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
    // Also reached when the second open reports damage: there is one retry, not a loop.
    if (opened.status != PrefDatabase::OpenStatus::Ok) {
        values_ = PrefTable();
        logError("Preference store: cannot open " + path_.string() + " (" + opened.error +
                 "); keeping values in memory only");
        return;
    }
    // The values just read stay in values_, but db_ stays null, so change() queues nothing and
    // save() returns false.
    if (opened.readOnly) {
        readOnly_ = true;
        logError("Preference store: " + path_.string() + " cannot be written (" + opened.error +
                 "); its values are read and changes are kept in memory only");
        return;
    }
    db_ = std::move(opened.db);
    // Created only after the open, because it remembers which file is at the path at this moment.
    check_.emplace(path_);
}

SqlitePrefStore::~SqlitePrefStore() {
    if (!pending_.empty()) {
        save();
    }
    // Tested after the save, since a save that ends in a failed rescue() leaves db_ null.
    if (db_) {
        checkpoint(true);
    }
}

// An empty `value` means deletion. pending_ keeps one entry per key, the latest: setting "a" to 1,
// then to 2, then deleting it leaves a single entry for "a" without a value.
void SqlitePrefStore::change(std::string_view key, std::optional<PrefValue> value) {
    if (value) {
        values_.set(key, *value);
    } else {
        values_.erase(key);
    }
    // Without a database nothing would ever drain the queue, so it is not filled.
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
    // Nothing is written into a file another program has damaged since the last save.
    if (const std::string why = check_->quick(db_->handle()); !why.empty()) {
        return rescue(why);
    }
    if (!writePending()) {
        return false;
    }
    // A log of 999 pages is left to grow; at 1000 it is copied into the file.
    if (db_->logPages() >= kCheckpointPages) {
        checkpoint(false);
    }
    return true;
}

// pending_ is cleared only after a successful write, so a failed one can be repeated in full by
// the next save. A busy database leaves failing_ alone and warns each time.
bool SqlitePrefStore::writePending() {
    bool busy = false;
    std::string error;
    if (!db_->write(pending_, busy, error)) {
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

void SqlitePrefStore::checkpoint(bool atClose) {
    if (const std::string why = check_->full(db_->handle()); !why.empty()) {
        // The recursion ends when rescue() fails or the new file passes its check. Outside
        // closing, the new log waits for a later save.
        if (rescue(why) && atClose) {
            checkpoint(true);  // the new file's own log
        }
        return;
    }
    // Another connection busy with the file keeps the log for a later checkpoint.
    db_->checkpoint(atClose);
}

// Returns true only when the values reached the new file. On false the store either runs in memory
// only, with db_ null, or has the new file open with all values still pending.
bool SqlitePrefStore::rescue(const std::string& why) {
    // Closed without copying the log: nothing more goes into the damaged file.
    db_.reset();
    check_.reset();
    const std::string where = path_.string();
    // Asked before moveAside(), after which the path is empty in either case.
    const bool gone = !std::filesystem::exists(path_);
    const std::filesystem::path aside = prefs_files::moveAside(path_);
    if (aside.empty()) {
        logError("Preference store: " + where + " was damaged while the game ran (" + why +
                 ") and cannot be moved aside; the values are kept in memory only");
        return false;
    }
    prefs_files::ensureOwnerOnlyFile(path_);
    PrefTable unused;
    auto opened = PrefDatabase::open(path_, options_.busyTimeout, options_.maxPages, unused);
    // Values read from the new file would mean it is not a fresh one, so it is refused like a
    // failed open.
    if (opened.status != PrefDatabase::OpenStatus::Ok || opened.readOnly || !unused.empty()) {
        logError("Preference store: " + where + " was damaged while the game ran (" + why +
                 ") and no new file can be made in its place; the values are kept in memory "
                 "only");
        return false;
    }
    db_ = std::move(opened.db);
    check_.emplace(path_);
    // Every value the game holds, written afresh.
    pending_.clear();
    // Queued deletions need no carrying over, as the new file has no rows to delete.
    values_.forEach(
        [this](const std::string& key, const PrefValue& value) { pending_.emplace(key, value); });
    logError("Preference store: " + where + " was damaged while the game ran (" + why + "); " +
             (gone ? std::string("its log was moved to ") + aside.string() + "-wal"
                   : "moved it to " + aside.string()) +
             " and wrote the values held in memory to a new file");
    const bool written = writePending();
    // The rankings share the file: what can still be read of them goes to the new one too.
    if (!gone) {
        ScoreDatabase::carryRows(aside, path_, options_.busyTimeout);
    }
    return written;
}

}  // namespace engine
