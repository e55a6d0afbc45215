/*
 * Reads and writes named texts in the page's localStorage through small JavaScript functions that
 * turn exceptions into 0 or null, so the C++ side sees plain return values. Texts that are read
 * arrive as heap strings, which take copies and frees. BrowserStorage is built on these calls, and
 * openBrowserPrefs puts a preference store on top.
 */
#include "engine/web/browser_storage.hpp"

#include <emscripten.h>

#include <cstdlib>
#include <string>

// Each text crosses as a UTF-8 string the caller frees; null when there is none.
// (clang-format would break the JavaScript bodies.)
// clang-format off
EM_JS(int, colorballs_storage_count, (), {
    try {
        return window.localStorage.length;
    } catch (e) {
        // With storage refused the count is 0, so the loop in readAll never runs and the result is
        // empty.
        return 0;
    }
});
EM_JS(char*, colorballs_storage_key, (int index), {
    try {
        const key = window.localStorage.key(index);
        return key === null ? 0 : allocateUTF8(key);
    } catch (e) {
        return 0;
    }
});
EM_JS(char*, colorballs_storage_get, (const char* name), {
    try {
        const text = window.localStorage.getItem(UTF8ToString(name));
        return text === null ? 0 : allocateUTF8(text);
    } catch (e) {
        return 0;
    }
});
EM_JS(int, colorballs_storage_set, (const char* name, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
        return 1;
    } catch (e) {
        return 0;
    }
});
EM_JS(void, colorballs_storage_remove, (const char* name), {
    try {
        window.localStorage.removeItem(UTF8ToString(name));
    } catch (e) {
    }
});
// clang-format on

namespace engine::web {
namespace {

// Takes ownership of the text: allocateUTF8 got it from malloc, so it goes back through free,
// which accepts null. Null becomes an empty string, so a caller that must tell the two apart tests
// the pointer first.
std::string take(char* text) {
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> BrowserStorage::readAll(std::string_view prefix) {
    std::vector<std::pair<std::string, std::string>> found;
    const int count = colorballs_storage_count();
    for (int i = 0; i < count; ++i) {
        std::string name = take(colorballs_storage_key(i));
        if (!name.starts_with(prefix)) {
            continue;
        }
        char* text = colorballs_storage_get(name.c_str());
        // An entry without a text is skipped, while one that holds an empty text is kept.
        if (text != nullptr) {
            found.emplace_back(std::move(name), take(text));
        }
    }
    return found;
}

bool BrowserStorage::write(std::string_view name, std::string_view text) {
    // A view need not end in a zero byte, so both are copied into strings that live until the call
    // returns.
    return colorballs_storage_set(std::string(name).c_str(), std::string(text).c_str()) != 0;
}

void BrowserStorage::remove(std::string_view name) {
    colorballs_storage_remove(std::string(name).c_str());
}

std::unique_ptr<PrefStore> openBrowserPrefs() {
    return std::make_unique<TextPrefStore>(std::make_unique<BrowserStorage>(), "colorballs/");
}

}  // namespace engine::web
