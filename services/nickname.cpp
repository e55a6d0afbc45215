/*
 * Cleans nicknames for storage and shortens them for display. Both functions step through the text
 * with nextCodePoint, so lengths count code points, not bytes, and a cut never splits a multi-byte
 * character.
 */
#include "services/nickname.hpp"

#include <cstdint>
#include <vector>

namespace {

// The next code point of `text` from `pos`, advancing `pos`; -1 for an invalid sequence (one
// byte is skipped then).
std::int32_t nextCodePoint(std::string_view text, std::size_t& pos) {
    // The caller must make sure that pos is inside the text. Since pos moves on by at least one
    // byte whatever is found, the loops below always end.
    const auto lead = static_cast<unsigned char>(text[pos]);
    std::size_t length = 0;
    std::int32_t cp = 0;
    std::int32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2;
        cp = lead & 0x1f;
        minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        cp = lead & 0x0f;
        minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        cp = lead & 0x07;
        minimum = 0x10000;
    } else {
        ++pos;
        return -1;
    }
    if (pos + length > text.size()) {
        ++pos;
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xc0) != 0x80) {
            // Only the lead byte is skipped, so a valid character right after it survives: E2 41
            // drops E2 and keeps "A".
            ++pos;
            return -1;
        }
        // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (next & 0x3f);
    }
    // The minimum refuses overlong forms, such as C0 80, which decodes to 0 although two bytes
    // must encode at least 0x80.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++pos;
        return -1;
    }
    pos += length;
    return cp;
}

bool dropped(std::int32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f) || (cp >= 0x202a && cp <= 0x202e) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfeff;
}

}  // namespace

std::string CleanNickname(std::string_view raw) {
    std::string clean;
    std::size_t characters = 0;
    std::size_t pos = 0;
    while (pos < raw.size() && characters < kMaxNicknameLength) {
        const std::size_t begin = pos;
        const std::int32_t cp = nextCodePoint(raw, pos);
        // Dropped characters do not count towards the maximum length.
        if (cp < 0 || dropped(cp)) {
            continue;
        }
        clean.append(raw.substr(begin, pos - begin));
        ++characters;
    }
    // No leading or trailing spaces: they would only shift the column.
    const std::size_t first = clean.find_first_not_of(' ');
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
    // A maximum of 0 returns the whole name, which also keeps the index maxCharacters - 1 below
    // from wrapping around.
    if (starts.size() <= maxCharacters || maxCharacters == 0) {
        return std::string(name);
    }
    // "Alexander" with a maximum of 5 is cut at starts[4], giving "Alex…".
    return std::string(name.substr(0, starts[maxCharacters - 1])) + "…";
}
