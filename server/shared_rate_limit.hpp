#pragma once

#include <optional>
#include <string_view>

#include "server/pg.hpp"
#include "server/rate_limiter.hpp"

namespace scores {

// A token bucket as RateLimiter keeps one, but in PostgreSQL (the table rate_buckets), so that
// it holds across every instance behind a balancer. It costs a round trip to the primary, so only
// the low-rate endpoints use it. nullopt when the request may go on (it took a token); otherwise
// the whole seconds after which one will be there (at least 1). Throws pg::Unavailable as any
// statement does.
std::optional<int> takeSharedToken(pg::Connection& connection, std::string_view key,
                                   const RateRule& rule);

}  // namespace scores
