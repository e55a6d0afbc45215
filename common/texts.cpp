/*
 * Looks up the texts shown to the player and tells a language from a locale name. The overloads
 * without a language pass on one process-wide variable, so setCurrent affects later lookups and
 * not texts already fetched.
 */
#include "common/texts.hpp"

#include <cctype>

namespace texts {
namespace {

Language current_ = Language::Korean;

}  // namespace

Language current() {
    return current_;
}

void setCurrent(Language language) {
    current_ = language;
}

const char* get(TextKey key) {
    return get(key, current_);
}

const char* get(TextKey key, Language language) {
    // Neither index is checked, so a stored language number must be a known one before it reaches
    // here.
    return detail::kTable[static_cast<std::size_t>(language)][static_cast<std::size_t>(key)];
}

std::string format(TextKey key, std::int64_t number) {
    return format(key, number, current_);
}

std::string format(TextKey key, std::int64_t number, Language language) {
    const std::string_view text = get(key, language);
    std::string out(text);
    if (const std::size_t at = text.find("%d"); at != std::string_view::npos) {
        out.replace(at, 2, std::to_string(number));
    }
    return out;
}

std::optional<Language> languageOfLocale(std::string_view locale) {
    if (locale.empty()) {
        return std::nullopt;
    }
    // The language is what comes before the territory ("_", or "-" in a browser's tag), the
    // codeset and the modifier.
    const std::string_view code = locale.substr(0, locale.find_first_of("_-.@"));
    // The length goes first, so both characters exist when read; it also keeps a longer code such
    // as "kok" from passing as Korean.
    const bool korean = code.size() == 2 &&
                        std::tolower(static_cast<unsigned char>(code[0])) == 'k' &&
                        std::tolower(static_cast<unsigned char>(code[1])) == 'o';
    return korean ? Language::Korean : Language::English;
}

}  // namespace texts
