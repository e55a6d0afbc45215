#pragma once

#include <memory>

#include "engine/prefs/pref_store.hpp"

namespace engine {

// The process-wide preference store, as the platform offers it to the game.
//
// The program installs the store for its data directory at start-up:
//     engine::installPrefs(std::make_unique<engine::SqlitePrefStore>(dataDir));
// and saves it when the application quits:
//     engine::prefs().save();
// Until a store is installed, prefs() hands out an in-memory store (with a warning, once).
// Do not keep the reference prefs() returns: installing another store destroys the old one.
PrefStore& prefs();

// Installs `store` and returns the one it replaces (null if none), so the caller decides when
// that one is saved and destroyed. Installing null leaves no store: the next prefs() makes a
// fresh in-memory one.
std::unique_ptr<PrefStore> installPrefs(std::unique_ptr<PrefStore> store);

// Installs a store for the lifetime of this object, then puts the previous one back (tests).
class ScopedPrefs {
  public:
    explicit ScopedPrefs(std::unique_ptr<PrefStore> store)
        : previous_(installPrefs(std::move(store))) {}
    ~ScopedPrefs() { installPrefs(std::move(previous_)); }
    ScopedPrefs(const ScopedPrefs&) = delete;
    ScopedPrefs& operator=(const ScopedPrefs&) = delete;

  private:
    std::unique_ptr<PrefStore> previous_;
};

}  // namespace engine
