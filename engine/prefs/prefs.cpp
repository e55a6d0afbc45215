#include "engine/prefs/prefs.hpp"

#include "engine/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"

namespace engine {
namespace {

std::unique_ptr<PrefStore>& installed() {
    // A store destroyed at exit may still log (it saves what is pending), so the log's sink
    // is made to exist before this and therefore outlives it.
    static const bool logFirst = [] {
        setLogSink(setLogSink({}));
        return true;
    }();
    (void)logFirst;
    static std::unique_ptr<PrefStore> store;
    return store;
}

}  // namespace

PrefStore& prefs() {
    auto& store = installed();
    if (!store) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            logWarning("No preference store installed: values are kept in memory only");
        }
        store = std::make_unique<MemoryPrefStore>();
    }
    return *store;
}

std::unique_ptr<PrefStore> installPrefs(std::unique_ptr<PrefStore> store) {
    auto& current = installed();
    std::unique_ptr<PrefStore> previous = std::move(current);
    current = std::move(store);
    return previous;
}

}  // namespace engine
