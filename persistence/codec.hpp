#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace persistence {

// Lowercase hexadecimal MD5 (32 characters) of the bytes of `text`.
std::string md5Hex(std::string_view text);

// Standard Base64 with "=" padding, on one line.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Decodes standard Base64. Whitespace is skipped; the length (without it) must be a multiple of
// four with "=" only as padding at the end. None for anything else, or for more than `maxBytes`.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text, std::size_t maxBytes);

}  // namespace persistence
