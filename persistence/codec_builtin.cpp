/*
 * Forwards the codec_backend calls to the builtin implementation, which has no way to report
 * failure, so the optional results are always filled here.
 */
#include "persistence/builtin_codec.hpp"
#include "persistence/codec_backend.hpp"

namespace persistence::codec_backend {

std::optional<std::array<std::uint8_t, 16>> md5(std::string_view text) {
    return builtin::md5(text);
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    return builtin::base64Encode(bytes);
}

std::optional<std::vector<std::uint8_t>> base64DecodeGroups(std::string_view text) {
    return builtin::base64DecodeGroups(text);
}

}  // namespace persistence::codec_backend
