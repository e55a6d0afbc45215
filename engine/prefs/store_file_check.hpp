#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

struct sqlite3;

namespace engine {

// Tells whether the database file a connection opened, and the write-ahead log beside it, are
// still what SQLite believes they are. Another program may cut, overwrite or replace them while
// the game runs; SQLite would then go on trusting its log index and, at the next checkpoint, copy
// zeros or garbage over the file's good pages. The store asks before each write and before each
// checkpoint, and stops using a file that fails.
class StoreFileCheck {
  public:
    // Remembers which file is at `path` now (the one just opened).
    explicit StoreFileCheck(std::filesystem::path path);

    // Each reads through the connection `db` has open on the file, its log and its log index:
    // a descriptor of our own, once closed, would drop the connection's locks on them.
    // A few reads: the file at the path is still the one opened, it starts with a database header
    // and is as long as the header says; the log starts with a header that matches the log index
    // SQLite shares beside it and is as long as the index counts. Empty when all is well,
    // otherwise what is wrong.
    std::string quick(sqlite3* db) const;
    // Before a checkpoint: quick(), and every frame the index counts is whole, with the chain of
    // checksums ending where the index says it ends.
    std::string full(sqlite3* db) const;

    // Whether the file at the path is another file than the one opened (moved, replaced, gone).
    bool replaced() const;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::string check(sqlite3* db, bool frames) const;

    std::filesystem::path path_;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    bool known_ = false;
};

}  // namespace engine
