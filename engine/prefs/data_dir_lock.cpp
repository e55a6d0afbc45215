/*
 * Lets one process at a time hold a data directory, through a non-blocking flock on a file in it,
 * or on the directory itself when that file is a symbolic link. The lock is the flock, not the
 * file's presence; the process id written inside only tells others who holds it.
 */
#include "engine/prefs/data_dir_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "engine/prefs/pref_files.hpp"

namespace engine {
namespace {

// Reads from offset 0 and stops at the first character that is no digit, so "4321\n" gives 4321.
// An empty file, as before the holder has written its id, gives none.
std::optional<long> readPid(int fd) {
    char text[32] = {};
    const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
    if (got <= 0) {
        return std::nullopt;
    }
    long pid = 0;
    auto [end, ec] = std::from_chars(text, text + got, pid);
    if (ec != std::errc{} || end == text || pid <= 0) {
        return std::nullopt;
    }
    return pid;
}

// Emptied first so that no tail of a longer id stays behind. Failures are ignored, as the lock
// holds without the text.
void writePid(int fd) {
    const std::string text = std::to_string(static_cast<long>(::getpid())) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        (void)!::pwrite(fd, text.data(), text.size(), 0);
    }
}

}  // namespace

DataDirLock::Result DataDirLock::acquire(const std::filesystem::path& dir) {
    Result result;
    if (!prefs_files::ensureDirectory(dir, result.error)) {
        return result;
    }
    const std::filesystem::path path = dir / kFileName;
    // O_NOFOLLOW: the lock is this directory's own file, never one a link points to.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    bool onDirectory = false;
    if (fd < 0) {
        // Saved because lstat() may overwrite errno. ELOOP can also come from links earlier in the
        // path, so lstat() confirms that the last part is the link.
        const int why = errno;
        struct stat info {};
        if (why != ELOOP || ::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            result.error = path.string() + ": " + std::strerror(why);
            return result;
        }
        // A link where the lock file belongs: the directory itself is locked instead, as every
        // copy of the game meeting the same link does, so one copy at a time still holds it.
        fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            result.error = path.string() + " is a symbolic link, not a lock file, and " +
                           dir.string() + " cannot be locked instead: " + std::strerror(errno);
            return result;
        }
        onDirectory = true;
        // This text stays even when locking then succeeds, so callers must judge by the status,
        // not by an empty error.
        result.error = path.string() + " is a symbolic link, not a lock file; the directory " +
                       "itself is locked instead";
    }
    int locked = 0;
    // A signal may interrupt the call, which is then tried again; a lock held elsewhere ends the
    // loop with EWOULDBLOCK.
    while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
        const int why = errno;
        if (why == EWOULDBLOCK) {
            result.status = Status::HeldElsewhere;
            result.ownerPid = onDirectory ? std::nullopt : readPid(fd);
        } else {
            result.error = path.string() + ": " + std::strerror(why);
        }
        ::close(fd);
        return result;
    }
    if (!onDirectory) {
        writePid(fd);
    }
    result.status = Status::Locked;
    // From here the lock object owns the descriptor, which must stay open for as long as the lock
    // is to hold.
    result.lock = std::make_unique<DataDirLock>(Made{}, fd);
    return result;
}

// Closing the descriptor gives up the flock. The file stays: if it were removed, one process could
// hold the old file while another locked a new one.
DataDirLock::~DataDirLock() {
    ::close(fd_);
}

}  // namespace engine
