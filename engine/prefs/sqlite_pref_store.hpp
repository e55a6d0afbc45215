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

    // Whether a database file backs the store (false: memory only, after an error).
    bool persistent() const { return db_ != nullptr; }
    // Number of changes not yet written.
    std::size_t pendingCount() const { return pending_.size(); }
    const std::filesystem::path& databasePath() const { return path_; }

  private:
    void change(std::string_view key, std::optional<PrefValue> value);

    std::filesystem::path path_;
    Options options_;
    std::unique_ptr<PrefDatabase> db_;
    PrefTable values_;
    PrefChanges pending_;
    bool failing_ = false;
};

}  // namespace engine
