#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/text_keys.hpp"

// The texts the player sees, one table per language, looked up by a stable key. The tables are
// made at build time from the message catalogues in po/ (the Korean template and one catalogue
// per translation); the language in use is chosen once for the process and may be changed from
// the settings.
namespace texts {

// In the order of the table's rows. Stored by number in the settings: never renumber.
enum class Language : std::int32_t {
    Korean = 0,
    English = 1,
};

inline constexpr std::array<Language, 2> kLanguages = {Language::Korean, Language::English};

// The language texts are shown in; Korean until one is chosen.
Language current();
void setCurrent(Language language);

// The text of `key` in the language in use, or in `language` (a literal of the table, alive for
// the whole process).
const char* get(TextKey key);
const char* get(TextKey key, Language language);

// The text of `key` with its "%d" replaced by `number` (the first one; a text without one is
// returned as it is).
std::string format(TextKey key, std::int64_t number);
std::string format(TextKey key, std::int64_t number, Language language);

// The language of a locale name as the environment gives it ("ko_KR.UTF-8", "en_GB", "ko",
// "C") or a browser's language tag ("ko-KR"): Korean for Korean locales, English for every
// other one; none for an empty name.
std::optional<Language> languageOfLocale(std::string_view locale);

// The language the desktop asks for: the first set of LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES and LANG, read through `variable` (which returns none for an unset variable);
// Korean when none is set.
template <typename Lookup>
Language languageOfEnvironment(Lookup&& variable) {
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const std::optional<std::string> value = variable(name);
        if (!value) {
            continue;
        }
        std::string_view first(*value);
        first = first.substr(0, first.find(':'));
        if (const std::optional<Language> language = languageOfLocale(first)) {
            return *language;
        }
    }
    return Language::Korean;
}

namespace detail {
extern const std::array<std::array<const char*, kTextKeyCount>, kTextLanguageCount> kTable;
}  // namespace detail

}  // namespace texts
