#include "app/preferences.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "engine/log.hpp"

namespace app {
namespace {

std::optional<std::filesystem::path> homeDir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return std::filesystem::path(home);
    }
    if (const passwd* pw = getpwuid(getuid());
        pw != nullptr && pw->pw_dir != nullptr && pw->pw_dir[0] == '/') {
        return std::filesystem::path(pw->pw_dir);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& requested) {
    if (requested) {
        return std::filesystem::path(*requested);
    }
    // XDG: only an absolute XDG_DATA_HOME counts.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "colorballs";
    }
    if (auto home = homeDir()) {
        return *home / ".local" / "share" / "colorballs";
    }
    return std::nullopt;
}

bool openPreferences(const std::filesystem::path& dataDir) {
    std::error_code ec;
    if (!std::filesystem::is_directory(dataDir, ec)) {
        std::filesystem::create_directories(dataDir, ec);
        if (ec) {
            engine::logError("cannot make the data directory " + dataDir.string() + ": " +
                             ec.message() + "; preferences are kept in memory only");
            return false;
        }
        std::filesystem::permissions(dataDir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    }
    engine::logInfo("data directory: " + dataDir.string());
    return true;
}

void savePreferences() {}

}  // namespace app
