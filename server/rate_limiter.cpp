/*
 * Admits a request by spending a token from its key's bucket, which refills by elapsed time when
 * the key is next seen, so no timer runs. The key's hash picks a shard, whose lock covers sweep,
 * refill and spending together.
 */
#include "server/rate_limiter.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

namespace scores {

std::optional<int> RateLimiter::take(std::string_view key, const RateRule& rule,
                                     Clock::time_point now) {
    Shard& shard = shards_[std::hash<std::string_view>{}(key) % kShards];
    std::lock_guard lock(shard.mutex);
    if (shard.buckets.size() >= kSweepAt) {
        sweep(shard, now);
    }
    auto [it, fresh] = shard.buckets.try_emplace(std::string(key));
    Bucket& bucket = it->second;
    if (fresh) {
        bucket.tokens = rule.burst;
    } else {
        const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
        bucket.tokens =
            std::min(rule.burst, bucket.tokens + std::max(0.0, elapsed) * rule.perSecond);
    }
    bucket.last = now;
    // Kept because sweep sees only the bucket and needs the rule to tell whether it has refilled.
    bucket.rule = rule;
    if (bucket.tokens >= 1) {
        bucket.tokens -= 1;
        return std::nullopt;
    }
    // With 0.25 tokens and 0.5 per second, 0.75 / 0.5 = 1.5 seconds, told as 2.
    const double wait = (1 - bucket.tokens) / rule.perSecond;
    return std::max(1, static_cast<int>(std::ceil(wait)));
}

void RateLimiter::sweep(Shard& shard, Clock::time_point now) {
    std::erase_if(shard.buckets, [&](const auto& entry) {
        const Bucket& bucket = entry.second;
        const double elapsed = std::chrono::duration<double>(now - bucket.last).count();
        return bucket.tokens + elapsed * bucket.rule.perSecond >= bucket.rule.burst;
    });
}

}  // namespace scores
