#include "engine/prefs/pref_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace engine::prefs_files {
namespace {

std::string timeSuffix() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

}  // namespace

bool ensureDirectory(const std::filesystem::path& dir, std::string& error) {
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec)) {
        return true;
    }
    if (std::filesystem::exists(dir, ec)) {
        error = "not a directory";
        return false;
    }
    // A link to nowhere: what creating the directory would say ("File exists") names no cause.
    if (std::filesystem::is_symlink(dir, ec)) {
        const std::filesystem::path target = std::filesystem::read_symlink(dir, ec);
        error = "it is a symbolic link to " + target.string() + ", which does not exist";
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

// SQLite gives its journal the same mode as the database. The file is opened without O_EXCL so
// that a symbolic link whose target is missing gets its target made here, owner-only, rather
// than by SQLite with its default mode.
std::string ensureOwnerOnlyFile(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    const int openError = errno;
    if (fd >= 0) {
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
            ::fchmod(fd, info.st_mode & S_IRWXU);
        }
        ::close(fd);
        return {};
    }
    // Not writable (a read-only file is still read): its mode can still be tightened.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::strerror(openError);
    }
    if (S_ISREG(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::chmod(path.c_str(), info.st_mode & S_IRWXU);
    }
    return {};
}

std::filesystem::path moveAside(const std::filesystem::path& path) {
    std::string suffix = ".damaged-" + timeSuffix();
    std::filesystem::path target = path.string() + suffix;
    std::error_code ec;
    for (int n = 2; std::filesystem::exists(target, ec); ++n) {
        target = path.string() + suffix + "-" + std::to_string(n);
    }
    const bool gone = !std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    if (!gone) {
        std::filesystem::rename(path, target, ec);
        if (ec) {
            return {};
        }
    }
    // Named after the moved file, so that SQLite opens them with it as one database.
    for (const char* extra : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path side = path.string() + extra;
        if (std::filesystem::exists(side, ec)) {
            std::filesystem::rename(side, target.string() + extra, ec);
        }
    }
    return target;
}

}  // namespace engine::prefs_files
