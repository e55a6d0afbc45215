/*
 * Takes a token through the database's take_rate_token and turns the wait it returns into the
 * caller's answer.
 */
#include "server/shared_rate_limit.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

namespace scores {

namespace {

// A double as a text parameter, every bit of it kept.
std::string exactly(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

}  // namespace

std::optional<int> takeSharedToken(pg::Connection& connection, std::string_view key,
                                   const RateRule& rule) {
    // ceil makes a wait of 0.2 s count as 1, so a refusal never reads as zero seconds.
    const pg::Result r = connection.exec(
        "SELECT ceil(take_rate_token($1, $2::double precision, $3::double precision))::bigint",
        pg::Params().add(std::string(key)).add(exactly(rule.burst)).add(exactly(rule.perSecond)));
    const std::int64_t wait = r.integer(0, 0);
    if (wait <= 0) {
        return std::nullopt;
    }
    // Capped before narrowing, so that a huge wait still fits an int.
    return static_cast<int>(std::min<std::int64_t>(wait, 1'000'000'000));
}

}  // namespace scores
