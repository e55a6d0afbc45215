#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace scores {

// A steady rate with a burst: `burst` requests at once, then one per 1/perSecond seconds.
struct RateRule {
    double perSecond = 1;
    double burst = 1;
};

// Token buckets by key ("addr:127.0.0.1", "games:<player>"), for one service instance. Each
// instance counts for itself: behind a balancer of N instances a client gets at most N times
// the rule, which still stops floods; the proxy can add its own per-address limit in front.
class RateLimiter {
  public:
    using Clock = std::chrono::steady_clock;

    // nullopt when a request may go on (it takes a token); otherwise the whole seconds after
    // which one will be there (at least 1).
    std::optional<int> take(std::string_view key, const RateRule& rule,
                            Clock::time_point now = Clock::now());

  private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
        RateRule rule;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    // Drops the buckets that have refilled: they hold nothing a fresh one would not.
    static void sweep(Shard& shard, Clock::time_point now);

    static constexpr std::size_t kShards = 16;
    static constexpr std::size_t kSweepAt = 50'000;
    std::array<Shard, kShards> shards_;
};

}  // namespace scores
