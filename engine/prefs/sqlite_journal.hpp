#pragma once

struct sqlite3;

namespace engine {

// How a connection to a database file commits. The file is switched to a write-ahead log (a
// lasting property of the file; any SQLite since 3.7 reads it) and commits then append to the
// log without waiting for the disk: a save costs no fsync inside a frame, yet a commit survives
// a crash of the game, since the log is in the system's file cache. A power cut may take back
// the commits of the last seconds, never leaves a half-written file. Where the log cannot be
// used (a read-only file, a file system without shared memory), every commit waits for the disk
// as before.

// Switches the file to the log where it can; returns whether the connection writes through it.
bool switchToWriteAheadLog(sqlite3* db);
// synchronous=NORMAL with the log (a sync only where the log is copied back into the file or
// starts over), FULL without it (only that keeps a commit whole through a power cut).
void syncCommitsFor(sqlite3* db, bool writeAheadLog);

// Both of the above; returns whether the connection writes through the log.
bool useWriteAheadLog(sqlite3* db);

}  // namespace engine
