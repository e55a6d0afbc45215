#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/prefs/pref_database.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/pref_table.hpp"
#include "engine/prefs/store_file_check.hpp"

namespace engine {

// The preference store on disk: one SQLite database file, "prefs.sqlite3", in a data directory.
//
// - The directory is created if missing (owner-only), the database file with mode 0600 (also
//   the missing target of a symbolic link).
// - Every value is read into memory when the store opens; writes stay pending until save(),
//   which writes all of them in one transaction: a crash at any moment leaves either the old or
//   the new values on disk. The destructor saves what is still pending.
// - Two processes may share the directory: SQLite's file locks keep the file whole. A save that
//   cannot get the lock waits up to `busyTimeout`, then logs a warning and keeps its changes
//   pending for the next save. Each process sees the other's changes only when it opens again.
// - The store never stops the game: when the directory or the file cannot be opened or written,
//   it logs an error once and keeps working in memory. A file that is not a usable database, or
//   a database of another layout (other tables or columns, no primary key), is renamed with a
//   ".damaged-<time>" suffix (never deleted) and a new one is created.
// - A file that cannot be written (read-only, in a read-only directory or file system) is read
//   all the same; changes then stay in memory, said once when it opens.
// - Another program may damage the file or its write-ahead log while the game runs (cut them
//   short, overwrite or replace them). Each save first checks them quickly (StoreFileCheck), and
//   the log is copied into the file only by the store itself, after checking every page of it:
//   SQLite on its own would copy a damaged log over the file's good pages. A file found damaged
//   is moved aside as above, with its log, and every value held in memory is written to a new
//   file; said once.
class SqlitePrefStore final : public PrefStore {
  public:
    struct Options {
        // How long a save or the opening waits for another process's lock.
        std::chrono::milliseconds busyTimeout{250};
        // Upper bound on the database size in pages of 4 KiB; 0 leaves SQLite's own limit.
        int maxPages = 0;
    };

    static constexpr const char* kFileName = "prefs.sqlite3";

    explicit SqlitePrefStore(std::filesystem::path dataDir) : SqlitePrefStore(dataDir, Options{}) {}
    SqlitePrefStore(std::filesystem::path dataDir, Options options);
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    void setInt(std::string_view key, std::int32_t value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;

    std::int32_t getInt(std::string_view key) const override { return values_.getInt(key); }
    float getFloat(std::string_view key) const override { return values_.getFloat(key); }
    std::string getString(std::string_view key) const override { return values_.getString(key); }

    bool hasKey(std::string_view key) const override { return values_.contains(key); }
    void deleteKey(std::string_view key) override;

    bool save() override;
    std::uint64_t changeStamp() const override { return values_.stamp(); }

    // Whether a database file backs the store (false: memory only, after an error, or a file
    // that could only be read).
    bool persistent() const { return db_ != nullptr; }
    // Whether the values were read from a file that cannot be written.
    bool readOnly() const { return readOnly_; }
    // Number of changes not yet written.
    std::size_t pendingCount() const { return pending_.size(); }
    const std::filesystem::path& databasePath() const { return path_; }

    // Pages the write-ahead log may hold before a save copies it into the file.
    static constexpr int kCheckpointPages = 1000;

  private:
    void change(std::string_view key, std::optional<PrefValue> value);
    bool writePending();
    // Checks the whole log, then copies it into the file; a damaged one is not copied (rescue).
    void checkpoint(bool atClose);
    // Moves the damaged file aside and writes every value held in memory to a new one.
    bool rescue(const std::string& why);

    std::filesystem::path path_;
    Options options_;
    std::unique_ptr<PrefDatabase> db_;
    std::optional<StoreFileCheck> check_;
    PrefTable values_;
    PrefChanges pending_;
    bool failing_ = false;
    bool readOnly_ = false;
};

}  // namespace engine
