#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/nickname_rules.hpp"

// Nicknames as the game shows and stores them: valid UTF-8 without control characters, at most
// kMaxNicknameLength characters. Invalid bytes, control characters (C0, DEL, C1) and the
// direction characters that would reorder a row (core/nickname_rules.hpp) are dropped; the rest
// is cut after the last whole character that fits.
inline constexpr std::size_t kMaxNicknameLength = core::kMaxNicknameLength;

std::string CleanNickname(std::string_view raw);

// `name` as a row shows it: whole when it has at most `maxCharacters` characters, otherwise its
// first maxCharacters - 1 characters and "…". `name` is valid UTF-8 (a cleaned nickname).
std::string ShortNickname(std::string_view name, std::size_t maxCharacters);
