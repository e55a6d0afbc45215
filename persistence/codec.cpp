/*
 * Formats MD5 digests as hexadecimal and checks Base64 text before the codec_backend primitives
 * see it. base64Decode strips whitespace, verifies length, alphabet and padding, and only then
 * decodes, so the backend's precondition holds.
 */
#include "persistence/codec.hpp"

#include <algorithm>

#include "persistence/codec_backend.hpp"

namespace persistence {
namespace {

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string md5Hex(std::string_view text) {
    const auto digest = codec_backend::md5(text);
    if (!digest) {
        // Without MD5 no digest can match: every checked read gives its default.
        return std::string();
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(digest->size() * 2, '0');
    for (std::size_t i = 0; i < digest->size(); ++i) {
        hex[2 * i] = kHex[(*digest)[i] >> 4];
        hex[2 * i + 1] = kHex[(*digest)[i] & 0x0f];
    }
    return hex;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    return codec_backend::base64Encode(bytes);
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text, std::size_t maxBytes) {
    // A rough bound that stops oversized input before it is copied or decoded. For maxBytes = 9 it
    // allows 16 characters although 12 suffice, so the exact size is tested again below.
    const std::size_t maxChars = maxBytes / 3 * 4 + 4;
    std::string compact;
    if (std::any_of(text.begin(), text.end(), isSpace)) {
        for (char c : text) {
            if (isSpace(c)) {
                continue;
            }
            if (compact.size() >= maxChars) {
                return std::nullopt;
            }
            compact.push_back(c);
        }
        // The view now points into compact, which therefore has to live as long as the function.
        text = compact;
    }
    if (text.size() % 4 != 0 || text.size() > maxChars) {
        return std::nullopt;
    }
    std::size_t padding = 0;
    // At most two "=" count as padding; a third one fails the alphabet check that follows.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') {
        ++padding;
    }
    if (!std::all_of(text.begin(), text.end() - static_cast<std::ptrdiff_t>(padding),
                     isBase64Char)) {
        return std::nullopt;
    }
    std::size_t size = text.size() / 4 * 3 - padding;
    if (size > maxBytes) {
        return std::nullopt;
    }
    auto bytes = codec_backend::base64DecodeGroups(text);
    if (!bytes) {
        return std::nullopt;
    }
    // The backend returns padding as zero bytes. For "TQ==" the size is 3 - 2 = 1, so two are cut
    // off.
    bytes->resize(size);
    return bytes;
}

}  // namespace persistence
