#pragma once

#include <array>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scores {

// Player ids and the hashes of their secrets, as read from the store, so that a submission
// needs no read before its write. A player's secret never changes, so an entry can only go out
// of date by the player's deletion; the callers that use it write rows that refer to the
// player, and the database refuses those for a deleted player.
class CredentialCache {
  public:
    explicit CredentialCache(std::size_t capacity = 200'000);

    // The stored hash of `playerId`'s secret, if it is held.
    std::optional<std::string> find(std::string_view playerId) const;
    void put(std::string_view playerId, std::string secretHash);
    void erase(std::string_view playerId);

  private:
    struct Shard {
        mutable std::mutex mutex;
        std::unordered_map<std::string, std::string> hashes;
    };
    Shard& shardOf(std::string_view playerId) const;

    static constexpr std::size_t kShards = 16;
    std::size_t perShard_;
    mutable std::array<Shard, kShards> shards_;
};

}  // namespace scores
