#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The primitives under codec.hpp: OpenSSL's on the desktop (codec_openssl.cpp), our own where
// there is no OpenSSL (codec_builtin.cpp). codec.cpp does the checking and formatting.
namespace persistence::codec_backend {

// None when no MD5 implementation is available.
std::optional<std::array<std::uint8_t, 16>> md5(std::string_view text);

std::string base64Encode(std::span<const std::uint8_t> bytes);

// Three bytes per group of four characters (padding decodes as zeros); none on failure. The
// text is already checked to be whole groups of Base64 characters with trailing "=".
std::optional<std::vector<std::uint8_t>> base64DecodeGroups(std::string_view text);

}  // namespace persistence::codec_backend
