#include <openssl/evp.h>

#include <memory>

#include "persistence/codec_backend.hpp"

namespace persistence::codec_backend {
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

}  // namespace

std::optional<std::array<std::uint8_t, 16>> md5(std::string_view text) {
    static Md5Engine engine;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (!engine.md || !engine.context ||
        EVP_DigestInit_ex(engine.context.get(), engine.md.get(), nullptr) != 1 ||
        EVP_DigestUpdate(engine.context.get(), text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(engine.context.get(), digest, &size) != 1 || size != 16) {
        return std::nullopt;
    }
    std::array<std::uint8_t, 16> result{};
    std::copy(digest, digest + 16, result.begin());
    return result;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    // EVP_EncodeBlock writes one line without newlines, "=" padded, plus a terminating zero.
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                  static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(written));
    return text;
}

std::optional<std::vector<std::uint8_t>> base64DecodeGroups(std::string_view text) {
    std::vector<std::uint8_t> bytes(text.size() / 4 * 3);
    if (text.empty()) {
        return bytes;
    }
    int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (decoded < 0 || static_cast<std::size_t>(decoded) != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace persistence::codec_backend
