// The service's request intake without a network or a database: bodies, credentials, game
// ids, encodings, rate limits and the checks a record must pass.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "server/codec.hpp"
#include "server/credentials.hpp"
#include "server/game_token.hpp"
#include "server/rate_limiter.hpp"
#include "server/record_check.hpp"
#include "server/requests.hpp"
#include "server/work_pool.hpp"

namespace {

using namespace scores;

std::string errorOf(const Parsed<SubmissionRequest>& parsed) {
    const auto* error = std::get_if<ApiError>(&parsed);
    return error ? error->code + (error->extra.contains("field")
                                      ? ":" + error->extra["field"].get<std::string>()
                                      : "")
                 : "";
}

TEST(ServerRequests, SubmissionBodiesAreStrict) {
    struct Case {
        std::string body;
        std::string error;  // "" for accepted
    };
    // "{" game id and record, then `tail`; built by appending (GCC 12 warns falsely on a + chain).
    const auto with = [](const char* tail) {
        std::string body = R"({"game_id":"g1.a.b","record":"AAAA")";
        body += tail;
        return body;
    };
    const Case cases[] = {
        {with(R"(,"score":1234})"), ""},
        {with(R"(,"score":0})"), ""},
        {with(R"(,"score":2147483647})"), ""},
        {with(R"(,"score":2147483648})"), "wrong_type:score"},
        {with(R"(,"score":18446744073709551616})"), "wrong_type:score"},
        {with(R"(,"score":-1})"), "wrong_type:score"},
        {with(R"(,"score":12.5})"), "wrong_type:score"},
        {with(R"(,"score":1e3})"), "wrong_type:score"},
        {with(R"(,"score":"1234"})"), "wrong_type:score"},
        {with(R"(,"score":null})"), "wrong_type:score"},
        {with(R"(,"score":true})"), "wrong_type:score"},
        {with(R"(,"score":[1]})"), "wrong_type:score"},
        {with("}"), "missing_field:score"},
        {with(R"(,"score":1,"scor":1})"), "unknown_field:scor"},
        {with(R"(,"score":1,"score":2})"), "malformed_json"},
        {R"({"game_id":7,"record":"AAAA","score":1})", "wrong_type:game_id"},
        {"", "malformed_json"},
        {"[]", "malformed_json"},
        {"\"text\"", "malformed_json"},
        {"{", "malformed_json"},
        {with(R"(,"score":1} trailing)"), "malformed_json"},
        {std::string(1000, '[') + std::string(1000, ']'), "malformed_json"},
        {R"({"game_id":{"a":{"b":1}},"record":"","score":1})", "malformed_json"},
        {"{\"game_id\":\"\xff\",\"record\":\"\",\"score\":1}", "malformed_json"},
        {std::string(kMaxBodyBytes + 1, ' '), "body_too_large"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorOf(parseSubmission(c.body)), c.error) << c.body.substr(0, 80);
    }
    const auto parsed = parseSubmission(R"({"game_id":"x' OR 1=1;--","score":5,"record":"QQ=="})");
    ASSERT_TRUE(std::holds_alternative<SubmissionRequest>(parsed));
    EXPECT_EQ(std::get<SubmissionRequest>(parsed).gameId, "x' OR 1=1;--");
    EXPECT_EQ(std::get<SubmissionRequest>(parsed).score, 5);
}

TEST(ServerRequests, OtherBodiesAndNames) {
    EXPECT_TRUE(std::holds_alternative<RegisterRequest>(parseRegister("")));
    EXPECT_TRUE(std::holds_alternative<RegisterRequest>(parseRegister("{}")));
    EXPECT_EQ(std::get<RegisterRequest>(parseRegister(R"({"nickname":"a"})")).nickname, "a");
    EXPECT_TRUE(std::holds_alternative<ApiError>(parseRegister(R"({"nick":"a"})")));
    EXPECT_TRUE(std::holds_alternative<ApiError>(parseNickname("{}")));
    EXPECT_TRUE(std::holds_alternative<ApiError>(parseNickname(R"({"nickname":5})")));
    EXPECT_EQ(std::get<GameRequest>(parseGame(R"({"mode":"Time"})")).mode, 3);
    for (const char* bad : {R"({"mode":"easy"})", R"({"mode":3})", R"({"mode":"Easy "})"}) {
        EXPECT_TRUE(std::holds_alternative<ApiError>(parseGame(bad))) << bad;
    }
    // The names are the mode table's keys, as the game's rankings name them.
    for (const modes::ModeInfo& mode : modes::kModes) {
        EXPECT_EQ(parseMode(mode.key), mode.number);
        EXPECT_EQ(modeName(mode.number), mode.key);
    }
    EXPECT_FALSE(parseMode("easy"));
    for (int span = 0; span < kSpanCount; ++span) {
        EXPECT_EQ(parseSpan(spanName(span)), span);
    }
}

TEST(ServerRequests, CredentialsNeedTheBearerFormExactly) {
    const std::string id = "3f0c8a52-8d0e-4c53-9f5e-1b2a6f2d7c11";
    const std::string secret = encodeBase64Url(std::string(32, '\x07'));
    const auto good = parseAuthorization("Bearer " + id + "." + secret);
    ASSERT_TRUE(good);
    EXPECT_EQ(good->playerId, id);
    EXPECT_EQ(good->secret, secret);
    EXPECT_EQ(parseAuthorization("Bearer 3F0C8A52-8D0E-4C53-9F5E-1B2A6F2D7C11." + secret)->playerId,
              id);
    for (const std::string& bad : {
             std::string(),
             "Basic " + id + "." + secret,
             "bearer " + id + "." + secret,
             "Bearer " + id + secret,
             "Bearer " + id + "." + secret + "A",
             "Bearer " + id + "." + secret.substr(1),
             "Bearer " + id + "'." + secret.substr(1),
             "Bearer " + id.substr(0, 35) + "g." + secret,
             "Bearer " + id + "." + secret.substr(0, 42) + "=",
         }) {
        EXPECT_FALSE(parseAuthorization(bad)) << bad;
    }
}

TEST(ServerCodec, Base64RoundTripsAndRefusesOtherSpellings) {
    std::string bytes;
    for (int i = 0; i < 300; ++i) {
        bytes += static_cast<char>(i * 37);
        const auto text = encodeBase64Url(bytes);
        ASSERT_EQ(decodeBase64Url(text), bytes);
    }
    EXPECT_EQ(decodeBase64("aGVsbG8="), "hello");
    EXPECT_EQ(decodeBase64("aGVsbG8"), "hello");
    EXPECT_EQ(decodeBase64(""), "");
    EXPECT_EQ(decodeBase64("QQ=="), "A");
    // Bits left over past the last byte must be zero: one spelling per byte string.
    for (const char* bad : {"aGVsbG9=", "aGVsbG9", "QR==", "QR", "aGVsbG8==", "aGV sbG8",
                            "aGVs\nbG8=", "a", "aGVsbG8-", "=aGVsbG8", "aG=VsbG8",
                            "aGVs\xff"
                            "bG8"}) {
        EXPECT_FALSE(decodeBase64(bad)) << bad;
    }
}

TEST(ServerCodec, TimesAndSpans) {
    // 2027-01-06 (a Wednesday) 13:45:10.789 UTC.
    const std::int64_t wednesday = 1799243110789;
    EXPECT_EQ(formatTime(wednesday), "2027-01-06T13:45:10.789Z");
    EXPECT_EQ(formatTime(dayStart(wednesday)), "2027-01-06T00:00:00.000Z");
    EXPECT_EQ(formatTime(weekStart(wednesday)), "2027-01-04T00:00:00.000Z");
    // A Sunday belongs to the week that started six days before.
    EXPECT_EQ(formatTime(weekStart(wednesday + 4 * 86'400'000LL)), "2027-01-04T00:00:00.000Z");
    EXPECT_EQ(formatTime(weekStart(wednesday + 5 * 86'400'000LL)), "2027-01-11T00:00:00.000Z");
    EXPECT_EQ(formatTime(0), "1970-01-01T00:00:00.000Z");
}

GameClaims claims() {
    GameClaims c;
    c.nonce = std::string(16, '\x01');
    c.player = "3f0c8a52-8d0e-4c53-9f5e-1b2a6f2d7c11";
    c.mode = 2;
    c.seed = (std::uint64_t{1} << 53) - 1;
    c.issuedMs = 1799243110789;
    return c;
}

TEST(ServerGameIds, SignedIdsSayWhatWasIssuedAndNothingElsePasses) {
    const GameTokens tokens(std::string(32, 'k'));
    const std::string id = tokens.sign(claims());
    EXPECT_LE(id.size(), GameTokens::kMaxLength);
    const auto back = tokens.check(id);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->nonce, claims().nonce);
    EXPECT_EQ(back->player, claims().player);
    EXPECT_EQ(back->mode, 2);
    EXPECT_EQ(back->seed, claims().seed);
    EXPECT_EQ(back->issuedMs, claims().issuedMs);

    // Any changed character, a cut, another key: refused.
    for (std::size_t i = 0; i < id.size(); ++i) {
        std::string forged = id;
        forged[i] = forged[i] == 'A' ? 'B' : 'A';
        EXPECT_FALSE(tokens.check(forged)) << i;
        EXPECT_FALSE(tokens.check(id.substr(0, i))) << i;
    }
    EXPECT_FALSE(GameTokens(std::string(32, 'j')).check(id));
    EXPECT_FALSE(tokens.check(id + "." + id));
    EXPECT_THROW(GameTokens(std::string(31, 'k')), std::invalid_argument);
}

TEST(ServerRateLimits, BurstThenTheSteadyRatePerKey) {
    RateLimiter limiter;
    const RateRule rule{1.0, 3};  // one a second, three at once
    const auto t0 = RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(limiter.take("a", rule, t0));
    }
    EXPECT_EQ(limiter.take("a", rule, t0), 1);
    EXPECT_FALSE(limiter.take("b", rule, t0));  // another key has its own bucket
    EXPECT_EQ(limiter.take("a", rule, t0 + std::chrono::milliseconds(500)), 1);
    EXPECT_FALSE(limiter.take("a", rule, t0 + std::chrono::milliseconds(1600)));
    const RateRule slow{1.0 / 60, 1};
    EXPECT_FALSE(limiter.take("s", slow, t0));
    EXPECT_EQ(limiter.take("s", slow, t0), 60);
}

// A verifier that reports what a test tells it.
class ScriptedVerifier final : public RecordVerifier {
  public:
    bool on = true;
    RecordReading reading;
    bool available() const override { return on; }
    RecordReading verify(std::string_view) const override { return reading; }
};

TEST(ServerIntake, ARecordPassesOnlyWhenEveryCheckHolds) {
    const GameClaims issued = claims();
    const std::int64_t threeMinutesLater = issued.issuedMs + 185'000;
    RecordFacts good;
    good.mode = issued.mode;
    good.seed = issued.seed;
    good.frames = 5400;
    good.recordedScore = 1234;
    good.replayedScore = 1234;
    good.replays = true;

    struct Case {
        const char* what;
        std::function<void(RecordFacts&, SubmissionRequest&, std::int64_t&)> change;
        std::string reason;  // "" accepted
    };
    const Case cases[] = {
        {"as played", [](auto&, auto&, auto&) {}, ""},
        {"another mode", [](RecordFacts& f, auto&, auto&) { f.mode = 1; }, "mode_mismatch"},
        {"another seed", [](RecordFacts& f, auto&, auto&) { ++f.seed; }, "seed_mismatch"},
        // The replay stopped at a continue of a picked seed: it scores less than recorded, yet
        // the seed is what is wrong.
        {"a later board of a picked seed",
         [](RecordFacts& f, auto&, auto&) {
             f.laterSeedsFollow = false;
             f.replays = false;
             f.replayedScore = 800;
         },
         "seed_mismatch"},
        {"replay scores less", [](RecordFacts& f, auto&, auto&) { f.replayedScore = 1000; },
         "score_mismatch"},
        {"claims another score", [](auto&, SubmissionRequest& r, auto&) { r.score = 1235; },
         "score_mismatch"},
        {"another final board", [](RecordFacts& f, auto&, auto&) { f.replays = false; },
         "board_mismatch"},
        {"three minutes sent after one", [](auto&, auto&, std::int64_t& now) { now -= 125'000; },
         "too_fast"},
        {"sent before it was issued", [](auto&, auto&, std::int64_t& now) { now -= 200'000; },
         "too_fast"},
        {"a week and a moment later",
         [](auto&, auto&, std::int64_t& now) { now += kGameLifetimeMs; }, "expired"},
        {"not base64", [](auto&, SubmissionRequest& r, auto&) { r.record.assign(3, '#'); },
         "damaged_record"},
    };
    for (const Case& c : cases) {
        ScriptedVerifier verifier;
        verifier.reading.facts = good;
        SubmissionRequest request{"id", 1234, "AAAA"};
        std::int64_t now = threeMinutesLater;
        c.change(*verifier.reading.facts, request, now);
        const Verdict verdict = judgeRecord(request, issued, now, verifier);
        EXPECT_EQ(verdict.outcome,
                  c.reason.empty() ? Verdict::Outcome::accepted : Verdict::Outcome::rejected)
            << c.what;
        EXPECT_EQ(verdict.reason, c.reason) << c.what;
        EXPECT_EQ(verdict.digest.size(), 32u) << c.what;
    }

    ScriptedVerifier damaged;
    damaged.reading.damage = "unknown version 9";
    const Verdict broken = judgeRecord({"id", 1, "AAAA"}, issued, threeMinutesLater, damaged);
    EXPECT_EQ(broken.reason, "damaged_record");
    EXPECT_EQ(broken.detail, "unknown version 9");

    ScriptedVerifier off;
    off.on = false;
    EXPECT_EQ(judgeRecord({"id", 1, "AAAA"}, issued, threeMinutesLater, off).outcome,
              Verdict::Outcome::unavailable);
}

TEST(ServerIntake, FramesAllowedGrowWithRealTime) {
    EXPECT_EQ(framesAllowed(-5), 0);
    EXPECT_EQ(framesAllowed(0), 150);
    EXPECT_EQ(framesAllowed(180'000), 5508 + 150);
    EXPECT_LT(framesAllowed(60'000), 5400);
}

TEST(ServerCredentials, HeldUntilErasedAndAFullCacheStartsAgain) {
    CredentialCache cache(16);  // one entry per shard
    cache.put("a", "hash-a");
    EXPECT_EQ(cache.find("a"), "hash-a");
    EXPECT_EQ(cache.find("b"), std::nullopt);
    cache.erase("a");
    EXPECT_EQ(cache.find("a"), std::nullopt);
    // Many more players than room: each lookup finds the right hash or nothing, never another
    // player's, and the latest one put is always held. (Built by appending: GCC 12 warns
    // falsely on a + chain.)
    const auto hashOf = [](const std::string& id) {
        std::string hash = "hash-";
        hash += id;
        return hash;
    };
    for (int i = 0; i < 200; ++i) {
        const std::string id = std::to_string(i);
        cache.put(id, hashOf(id));
        EXPECT_EQ(cache.find(id), hashOf(id));
    }
    for (int i = 0; i < 200; ++i) {
        const std::string id = std::to_string(i);
        const auto held = cache.find(id);
        EXPECT_TRUE(!held || *held == hashOf(id)) << id;
    }
}

TEST(ServerWorkPool, JobsRunOnItsThreadsNeverMoreAtOnceAndTheirOutcomeComesBack) {
    WorkPool pool(2);
    EXPECT_EQ(pool.threads(), 2u);
    EXPECT_NE(pool.run([] { return std::this_thread::get_id(); }), std::this_thread::get_id());
    EXPECT_THROW(pool.run([]() -> int { throw std::runtime_error("replay failed"); }),
                 std::runtime_error);

    // Eight callers at once: each gets its own result, and no more than two jobs ever run
    // together.
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::vector<int> results(8, -1);
    std::vector<std::thread> callers;
    for (int i = 0; i < 8; ++i) {
        callers.emplace_back([&, i] {
            results[static_cast<std::size_t>(i)] = pool.run([&, i] {
                const int now = ++running;
                for (int seen = most.load();
                     now > seen && !most.compare_exchange_weak(seen, now);) {
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --running;
                return i * i;
            });
        });
    }
    for (auto& caller : callers) {
        caller.join();
    }
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(results[static_cast<std::size_t>(i)], i * i);
    }
    EXPECT_LE(most.load(), 2);
    EXPECT_GE(WorkPool::cpusAllowed(), 1u);
}

TEST(ServerWorkPool, StoppingRunsWhatWasPosted) {
    std::atomic<int> ran{0};
    {
        WorkPool pool(1);
        for (int i = 0; i < 50; ++i) {
            pool.post([&ran] { ++ran; });
        }
    }
    EXPECT_EQ(ran.load(), 50);
}

}  // namespace
