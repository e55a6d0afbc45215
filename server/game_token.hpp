#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/codec.hpp"

namespace scores {

// What a game id says: signed by the service, so that a client can neither make one up nor
// change its seed, mode, player or time.
struct GameClaims {
    std::string nonce;   // 16 random bytes: two games never share an id
    std::string player;  // canonical UUID
    int mode = 0;        // 0 Easy, 1 Normal, 2 Hard, 3 Time
    std::uint64_t seed = 0;
    std::int64_t issuedMs = 0;
};

// Signs and checks game ids ("g1." payload "." mac, both base64url) with the server's key.
class GameTokens {
  public:
    // `key` is at least 32 bytes. It is kept only here and never printed.
    explicit GameTokens(std::string key);

    std::string sign(const GameClaims& claims) const;
    // The claims of an id this service signed; nullopt for anything else (forged, damaged,
    // another key, too long).
    std::optional<GameClaims> check(std::string_view gameId) const;

    static constexpr std::size_t kMaxLength = 200;

  private:
    HmacSha256 mac_;
};

}  // namespace scores
