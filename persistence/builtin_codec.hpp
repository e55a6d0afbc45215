#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// MD5 and Base64 written out, for builds without OpenSSL (the browser's). Both follow the
// standard algorithms byte for byte, so their results are the desktop build's.
namespace persistence::builtin {

std::array<std::uint8_t, 16> md5(std::string_view text);

// Standard Base64, "=" padded, one line.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Decodes whole groups of four characters; "=" reads as zero bits, so the result has three
// bytes per group (the caller drops the padding's). `text` must hold only Base64 characters and
// trailing "=", with a length that is a multiple of four.
std::vector<std::uint8_t> base64DecodeGroups(std::string_view text);

}  // namespace persistence::builtin
