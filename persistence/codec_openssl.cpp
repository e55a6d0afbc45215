// MD5 comes from OpenSSL's low-level digest functions, deprecated in OpenSSL 3 but kept there:
// fetching it through EVP starts the provider machinery, which touches about 2 MB of the library
// in every run for the few digests a run computes. Base64 is EVP's block coder, which starts
// nothing.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/evp.h>
#include <openssl/md5.h>

#include "persistence/codec_backend.hpp"

namespace persistence::codec_backend {

std::optional<std::array<std::uint8_t, 16>> md5(std::string_view text) {
    MD5_CTX context;
    std::array<std::uint8_t, 16> result{};
    if (MD5_Init(&context) != 1 || MD5_Update(&context, text.data(), text.size()) != 1 ||
        MD5_Final(result.data(), &context) != 1) {
        return std::nullopt;
    }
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
