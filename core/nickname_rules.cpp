/*
 * Decodes UTF-8 one code point at a time and checks nicknames with it. checkNickname trims the
 * name, then lets nextCodePoint move the position forward until the end or the first bad
 * character. The length is judged last, so a name that is too long and holds a control character
 * reports the control character.
 */
#include "core/nickname_rules.hpp"

namespace core {

std::int32_t nextCodePoint(std::string_view text, std::size_t& pos) {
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
    // Must come before the loop, which reads the continuation bytes without looking at the size.
    if (pos + length > text.size()) {
        ++pos;
        return -1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xc0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is decoded
            // afresh: C3 41 gives -1, then 0x41.
            ++pos;
            return -1;
        }
        // E2 82 AC builds up as 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (next & 0x3f);
    }
    // The bytes C0 80 would decode to 0, which fits in one byte; the two-byte minimum of 0x80
    // refuses them.
    if (cp < minimum || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) {
        ++pos;
        return -1;
    }
    pos += length;
    return cp;
}

NicknameCheck checkNickname(std::string_view raw) {
    const std::size_t first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {NicknameProblem::empty, {}};
    }
    const std::string_view name = raw.substr(first, raw.find_last_not_of(' ') - first + 1);
    std::size_t characters = 0;
    for (std::size_t pos = 0; pos < name.size();) {
        const std::int32_t cp = nextCodePoint(name, pos);
        if (cp < 0) {
            return {NicknameProblem::invalid_utf8, {}};
        }
        if (isControlCharacter(cp)) {
            return {NicknameProblem::control_character, {}};
        }
        if (isDirectionCharacter(cp)) {
            return {NicknameProblem::direction_character, {}};
        }
        ++characters;
    }
    // Code points count, not bytes: 24 three-byte characters take 72 bytes and still fit.
    if (characters > kMaxNicknameLength) {
        return {NicknameProblem::too_long, {}};
    }
    return {NicknameProblem::none, std::string(name)};
}

std::string_view nicknameProblemName(NicknameProblem problem) {
    switch (problem) {
        case NicknameProblem::none:
            return "";
        case NicknameProblem::empty:
            return "empty";
        case NicknameProblem::too_long:
            return "too_long";
        case NicknameProblem::invalid_utf8:
            return "invalid_utf8";
        case NicknameProblem::control_character:
            return "control_character";
        case NicknameProblem::direction_character:
            return "direction_character";
    }
    return "";
}

}  // namespace core
