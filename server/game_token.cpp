/*
 * Packs a game's claims into a fixed binary layout, encodes it as text and appends a MAC, then
 * reverses this when an id comes back. check verifies the MAC before it decodes the payload, so
 * field parsing only sees bytes signed under this key. sign and check must agree on field order
 * and widths.
 */
#include "server/game_token.hpp"

#include <stdexcept>

#include "server/codec.hpp"
#include "server/requests.hpp"

namespace scores {

namespace {

constexpr std::string_view kPrefix = "g1.";
// Nonce, player, mode, seed and issue time: 49 bytes, or 66 characters. With the prefix, a dot and
// a 43-character MAC an id has 113 characters, within kMaxLength.
constexpr std::size_t kPayloadSize = 16 + 16 + 1 + 8 + 8;

void putBigEndian(std::string& out, std::uint64_t value) {
    for (int shift = 56; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
}

std::uint64_t getBigEndian(std::string_view bytes) {
    std::uint64_t value = 0;
    for (const char c : bytes.substr(0, 8)) {
        value = (value << 8) | static_cast<unsigned char>(c);
    }
    return value;
}

// Passes the key through so that the length test runs before mac_ is built from it.
const std::string& longEnough(const std::string& key) {
    if (key.size() < 32) {
        throw std::invalid_argument("the signing key must have at least 32 bytes");
    }
    return key;
}

}  // namespace

GameTokens::GameTokens(std::string key) : mac_(longEnough(key)) {}

// The nonce must be exactly 16 bytes, or check will refuse the id for its payload size. The MAC
// covers the prefix too.
std::string GameTokens::sign(const GameClaims& claims) const {
    std::string payload = claims.nonce;
    payload += uuidBytes(claims.player);
    payload += static_cast<char>(claims.mode);
    putBigEndian(payload, claims.seed);
    putBigEndian(payload, static_cast<std::uint64_t>(claims.issuedMs));
    const std::string signedPart = std::string(kPrefix) + encodeBase64Url(payload);
    return signedPart + "." + encodeBase64Url(mac_(signedPart));
}

std::optional<GameClaims> GameTokens::check(std::string_view gameId) const {
    if (gameId.size() > kMaxLength || gameId.substr(0, kPrefix.size()) != kPrefix) {
        return std::nullopt;
    }
    const std::size_t dot = gameId.rfind('.');
    // An id without a second dot finds the prefix's own at index 2.
    if (dot < kPrefix.size()) {
        return std::nullopt;
    }
    const std::string_view signedPart = gameId.substr(0, dot);
    const auto mac = decodeBase64Url(gameId.substr(dot + 1));
    if (!mac || !equalInConstantTime(*mac, mac_(signedPart))) {
        return std::nullopt;
    }
    const auto payload = decodeBase64Url(signedPart.substr(kPrefix.size()));
    if (!payload || payload->size() != kPayloadSize) {
        return std::nullopt;
    }
    const std::string_view p = *payload;
    GameClaims claims;
    claims.nonce = std::string(p.substr(0, 16));
    claims.player = uuidText(p.substr(16, 16));
    // Read as unsigned, so the upper bound below is the only range check needed.
    claims.mode = static_cast<unsigned char>(p[32]);
    claims.seed = getBigEndian(p.substr(33, 8));
    claims.issuedMs = static_cast<std::int64_t>(getBigEndian(p.substr(41, 8)));
    if (claims.mode >= kModeCount) {
        return std::nullopt;
    }
    return claims;
}

}  // namespace scores
