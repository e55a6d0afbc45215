#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// An exclusive lock on a data directory, so that one process at a time keeps its data there. It
// is a lock on the file "instance.lock" in the directory (flock), held while this object lives
// and released by the system however the process ends; the file holds the owner's process id.
// Where a symbolic link stands in the lock file's place, the directory itself is locked.
class DataDirLock {
  public:
    static constexpr const char* kFileName = "instance.lock";

    enum class Status {
        Locked,         // the caller holds the lock
        HeldElsewhere,  // another process holds it
        Failed,         // the directory or the lock file could not be had (see `error`)
    };

    struct Result {
        Status status = Status::Failed;
        std::unique_ptr<DataDirLock> lock;  // set when Locked
        std::optional<long> ownerPid;       // the holder's process id, when HeldElsewhere and known
        // Why it Failed; when Locked, what is unusual about the lock (a warning), else empty.
        std::string error;
    };

    // Creates the directory (owner-only) when it is missing, then takes the lock without waiting.
    static Result acquire(const std::filesystem::path& dir);

  private:
    // Only acquire() makes locks.
    struct Made {
        explicit Made() = default;
    };

  public:
    DataDirLock(Made, int fd) : fd_(fd) {}
    ~DataDirLock();
    DataDirLock(const DataDirLock&) = delete;
    DataDirLock& operator=(const DataDirLock&) = delete;

  private:
    int fd_;
};

}  // namespace engine
