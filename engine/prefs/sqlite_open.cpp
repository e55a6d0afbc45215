/*
 * Opens a database file for writing where the system permits it and otherwise as an unchanging
 * read-only one, and can turn off a connection's automatic checkpoints. Either way of opening
 * leaves SQLite's code and handle in the SqliteFile, and the caller closes the handle.
 */
#include "engine/prefs/sqlite_open.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// "file://" and the path with every byte but letters, digits and "/._-~" written as %XX, so that
// no character of it ("?", "#", "%") reads as part of the address's options.
std::string readOnlyAddress(const std::filesystem::path& path) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string address = "file://";
    for (const unsigned char c : path.string()) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '~';
        if (plain) {
            address += static_cast<char>(c);
        } else {
            // The high four bits give the first digit and the low four the second: a space, 0x20,
            // becomes %20.
            address += '%';
            address += kDigits[c >> 4];
            address += kDigits[c & 0xf];
        }
    }
    // immutable=1 lets SQLite read without locks or helper files, which a directory closed to
    // writing could not take.
    return address + "?mode=ro&immutable=1";
}

}  // namespace

SqliteFile openSqliteFile(const std::filesystem::path& path, bool create) {
    SqliteFile file;
    std::error_code ec;
    const bool exists = std::filesystem::exists(path, ec);
    if (exists) {
        // A bare file name has an empty parent, meaning the current directory. The directory
        // counts because SQLite makes its journal or log beside the file.
        const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
        if (::access(path.c_str(), W_OK) != 0) {
            file.readOnly = true;
            file.why = std::string("the file: ") + std::strerror(errno);
        } else if (::access(dir.c_str(), W_OK) != 0) {
            file.readOnly = true;
            file.why = std::string("its directory: ") + std::strerror(errno);
        }
    }
    if (file.readOnly) {
        const std::string address = readOnlyAddress(path);
        file.code =
            sqlite3_open_v2(address.c_str(), &file.db,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        return file;
    }
    // A missing file comes here too, and `create` decides whether it is made or the open fails.
    file.code = sqlite3_open_v2(
        path.c_str(), &file.db,
        SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX, nullptr);
    return file;
}

void leaveCheckpointsToTheStore(sqlite3* db) {
    // The first call stops the copy at the last close, the second the one a commit starts when the
    // log has grown long.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_wal_autocheckpoint(db, 0);
}

}  // namespace engine
