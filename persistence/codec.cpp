#include "persistence/codec.hpp"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

namespace persistence {
namespace {

struct DigestContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct DigestDeleter {
    void operator()(EVP_MD* digest) const { EVP_MD_free(digest); }
};

// The MD5 implementation is fetched once and its context reused: every stored value read or
// written computes one digest.
struct Md5Engine {
    std::unique_ptr<EVP_MD, DigestDeleter> md{EVP_MD_fetch(nullptr, "MD5", nullptr)};
    std::unique_ptr<EVP_MD_CTX, DigestContextDeleter> context{EVP_MD_CTX_new()};
};

bool isBase64Char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string md5Hex(std::string_view text) {
    static Md5Engine engine;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!engine.md || !engine.context ||
        EVP_DigestInit_ex(engine.context.get(), engine.md.get(), nullptr) != 1 ||
        EVP_DigestUpdate(engine.context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(engine.context.get(), digest, &size) != 1) {
        // Without MD5 no digest can match: every checked read gives its default.
        return std::string();
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex(size * 2, '0');
    for (unsigned int i = 0; i < size; ++i) {
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 0x0f];
    }
    return hex;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    // EVP_EncodeBlock writes one line without newlines, "=" padded, plus a terminating zero.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text, std::size_t maxBytes) {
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
        text = compact;
    }
    if (text.size() % 4 != 0 || text.size() > maxChars) {
        return std::nullopt;
    }
    std::size_t padding = 0;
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
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    if (!text.empty()) {
        int decoded =
            EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                            static_cast<int>(text.size()));
        if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size()) {
            return std::nullopt;
        }
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace persistence
