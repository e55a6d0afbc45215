#pragma once

#include <memory>

#include "engine/prefs/text_pref_store.hpp"

namespace engine::web {

// The page's localStorage as a text storage. Reading and writing are synchronous, so a save
// is on disk (as far as the browser keeps it) when it returns. Where the browser refuses
// storage (private modes, a full quota) writes report failure and the game plays on in memory.
class BrowserStorage final : public TextStorage {
  public:
    std::vector<std::pair<std::string, std::string>> readAll(std::string_view prefix) override;
    bool write(std::string_view name, std::string_view text) override;
    void remove(std::string_view name) override;
};

// The preference store of the page: every key under "colorballs/" in localStorage.
std::unique_ptr<PrefStore> openBrowserPrefs();

}  // namespace engine::web
