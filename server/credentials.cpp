/*
 * Keeps a bounded in-memory map from player id to secret hash, split by the id's hash into
 * separately locked shards so that threads on different shards do not wait for each other.
 */
#include "server/credentials.hpp"

#include <functional>

namespace scores {

// The default 200,000 gives 12,500 entries per shard; a capacity below 16 still allows one each.
CredentialCache::CredentialCache(std::size_t capacity)
    : perShard_(capacity / kShards == 0 ? 1 : capacity / kShards) {}

CredentialCache::Shard& CredentialCache::shardOf(std::string_view playerId) const {
    return shards_[std::hash<std::string_view>{}(playerId) % kShards];
}

std::optional<std::string> CredentialCache::find(std::string_view playerId) const {
    Shard& shard = shardOf(playerId);
    std::lock_guard lock(shard.mutex);
    const auto found = shard.hashes.find(std::string(playerId));
    if (found == shard.hashes.end()) {
        return std::nullopt;
    }
    // Copied out while the lock is held, since another thread may erase the entry afterwards.
    return found->second;
}

void CredentialCache::put(std::string_view playerId, std::string secretHash) {
    Shard& shard = shardOf(playerId);
    std::lock_guard lock(shard.mutex);
    // A full shard starts again empty: the players still playing come back after one read each.
    if (shard.hashes.size() >= perShard_) {
        shard.hashes.clear();
    }
    shard.hashes.insert_or_assign(std::string(playerId), std::move(secretHash));
}

void CredentialCache::erase(std::string_view playerId) {
    Shard& shard = shardOf(playerId);
    std::lock_guard lock(shard.mutex);
    shard.hashes.erase(std::string(playerId));
}

}  // namespace scores
