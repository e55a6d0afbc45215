#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The rules for players' nicknames, shared by the game (which cleans what it shows) and the
// score service (which refuses what breaks them).
namespace core {

// The longest nickname, in characters (code points).
inline constexpr std::size_t kMaxNicknameLength = 24;

// The code point of `text` at `pos`, advancing `pos` past it; -1 for an invalid UTF-8
// sequence (overlong, surrogate, past U+10FFFF, cut short), which advances `pos` by one byte.
// `pos` is below text.size().
std::int32_t nextCodePoint(std::string_view text, std::size_t& pos);

// C0 controls, DEL and the C1 controls.
constexpr bool isControlCharacter(std::int32_t cp) {
    return cp < 0x20 || (cp >= 0x7f && cp <= 0x9f);
}

// Characters that change the direction of the text around them (marks, embeddings, overrides,
// isolates) and the byte-order mark: in a row of a list they would reorder or hide its parts.
constexpr bool isDirectionCharacter(std::int32_t cp) {
    return cp == 0x061c || cp == 0x200e || cp == 0x200f || (cp >= 0x202a && cp <= 0x202e) ||
           (cp >= 0x2066 && cp <= 0x2069) || cp == 0xfeff;
}

enum class NicknameProblem {
    none,
    empty,
    too_long,
    invalid_utf8,
    control_character,
    direction_character,
};

// The first rule `raw` breaks once spaces at both ends are trimmed, and the trimmed name.
struct NicknameCheck {
    NicknameProblem problem = NicknameProblem::none;
    std::string nickname;  // trimmed; meaningful when problem is none
};
NicknameCheck checkNickname(std::string_view raw);

// The reason code of a problem as the service names it ("too_long"); "" for none.
std::string_view nicknameProblemName(NicknameProblem problem);

}  // namespace core
