#include "app/preferences.hpp"

#include <memory>

#include "engine/log.hpp"
#include "engine/prefs/data_dir.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "services/local_score_store.hpp"
#include "services/score_store.hpp"

namespace app {

std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& requested) {
    if (requested) {
        return std::filesystem::path(*requested);
    }
    return engine::defaultDataDir("colorballs");
}

bool openPreferences(const std::filesystem::path& dataDir) {
    auto store = std::make_unique<engine::SqlitePrefStore>(dataDir);
    const bool persistent = store->persistent();
    if (persistent || store->readOnly()) {
        engine::logInfo("data directory: " + dataDir.string());
        // The rankings live in the same file, in a table of their own (read as the preferences
        // are from a file that cannot be written).
        ScoreStore::Select(LocalScoreStore::OpenFile(store->databasePath()));
    }
    // The store this replaces (the in-memory default, if anything touched it) had nothing to keep.
    engine::installPrefs(std::move(store));
    return persistent;
}

}  // namespace app
