#pragma once

#include <filesystem>
#include <string>

struct sqlite3;

namespace engine {

// A connection to one of the game's database files.
struct SqliteFile {
    sqlite3* db = nullptr;  // owned by the caller (sqlite3_close_v2), even when `code` failed
    int code = 0;           // SQLite's result of the open
    // Opened read-only because the file, its directory or its file system cannot be written;
    // `why` says which and why.
    bool readOnly = false;
    std::string why;
};

// Opens `path` for reading and writing (creating it when `create`). An existing file that cannot
// be written, or whose directory cannot be (SQLite could make no log or index beside it), is
// opened read-only as a file that nothing changes while it is open: SQLite then reads it without
// the files it would make beside it. The path is always taken literally, never as options.
SqliteFile openSqliteFile(const std::filesystem::path& path, bool create);

// The connection never copies its write-ahead log into the file on its own (neither when the log
// grows nor when it closes): the preference store checks the log first (StoreFileCheck) and makes
// the checkpoints itself, so a log damaged by another program is never copied over good pages.
void leaveCheckpointsToTheStore(sqlite3* db);

}  // namespace engine
