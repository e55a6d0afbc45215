/*
 * Works on names by code point, so a multi-byte character is not split. CleanNickname skips
 * unwanted code points, counts the kept ones and trims spaces last; ShortNickname expects such a
 * cleaned name.
 */
#include "services/nickname.hpp"

#include <cstdint>
#include <vector>

#include "core/nickname_rules.hpp"

namespace {

using core::nextCodePoint;

bool dropped(std::int32_t cp) {
    return core::isControlCharacter(cp) || core::isDirectionCharacter(cp);
}

}  // namespace

std::string CleanNickname(std::string_view raw) {
    std::string clean;
    std::size_t characters = 0;
    std::size_t pos = 0;
    while (pos < raw.size() && characters < kMaxNicknameLength) {
        const std::size_t begin = pos;
        const std::int32_t cp = nextCodePoint(raw, pos);
        if (cp < 0 || dropped(cp)) {
            continue;
        }
        clean.append(raw.substr(begin, pos - begin));
        ++characters;
    }
    // No leading or trailing spaces: they would only shift the column.
    const std::size_t first = clean.find_first_not_of(' ');
    // A name of spaces alone gives an empty string.
    if (first == std::string::npos) {
        return {};
    }
    const std::size_t last = clean.find_last_not_of(' ');
    return clean.substr(first, last - first + 1);
}

std::string ShortNickname(std::string_view name, std::size_t maxCharacters) {
    std::vector<std::size_t> starts;  // byte offset of each character
    for (std::size_t pos = 0; pos < name.size();) {
        starts.push_back(pos);
        nextCodePoint(name, pos);
    }
    // Zero returns the whole name, since starts[maxCharacters - 1] would be out of range.
    if (starts.size() <= maxCharacters || maxCharacters == 0) {
        return std::string(name);
    }
    // With a limit of 4 and six characters, the bytes before starts[3] stay: three characters and
    // the ellipsis.
    return std::string(name.substr(0, starts[maxCharacters - 1])) + "…";
}
