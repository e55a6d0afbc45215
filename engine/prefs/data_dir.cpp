/*
 * Works out per-user directories for data, settings and cache from the environment, falling back
 * to the home directory. The three public functions differ only in the variable and fallback they
 * hand to xdgDir(), which asks homeDir() only when the variable is no use. Paths are only computed
 * here; nothing is created on disk.
 */
#include "engine/prefs/data_dir.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine {
namespace {

std::optional<std::filesystem::path> homeDir() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        return std::filesystem::path(home);
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no limit, hence the fixed size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry yields 0 with found left null, so both are tested. pw_dir points
    // into buffer and is copied into the path before that goes away.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
        return std::filesystem::path(found->pw_dir);
    }
    return std::nullopt;
}

// $VARIABLE/<appName>, or $HOME/<fallback>/<appName>. Relative values of the variable are
// invalid and ignored.
std::optional<std::filesystem::path> xdgDir(const char* variable,
                                            const std::filesystem::path& fallback,
                                            std::string_view appName) {
    if (const char* xdg = std::getenv(variable); xdg && xdg[0] == '/') {
        return std::filesystem::path(xdg) / appName;
    }
    if (auto home = homeDir()) {
        return *home / fallback / appName;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> defaultDataDir(std::string_view appName) {
    return xdgDir("XDG_DATA_HOME", std::filesystem::path(".local") / "share", appName);
}

std::optional<std::filesystem::path> defaultConfigDir(std::string_view appName) {
    return xdgDir("XDG_CONFIG_HOME", ".config", appName);
}

std::optional<std::filesystem::path> defaultCacheDir(std::string_view appName) {
    return xdgDir("XDG_CACHE_HOME", ".cache", appName);
}

}  // namespace engine
