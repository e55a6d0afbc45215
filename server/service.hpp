#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/board_cache.hpp"
#include "server/credentials.hpp"
#include "server/game_token.hpp"
#include "server/pg.hpp"
#include "server/rank_cache.hpp"
#include "server/rate_limiter.hpp"
#include "server/record_check.hpp"
#include "server/requests.hpp"
#include "server/score_writer.hpp"
#include "server/store.hpp"
#include "server/work_pool.hpp"

namespace scores {

struct Limits {
    RateRule perAddress{10.0, 120};           // every request: 600 a minute
    RateRule registrations{20.0 / 3600, 10};  // per address
    RateRule games{60.0 / 3600, 20};          // per player
    RateRule submissions{60.0 / 3600, 20};    // per player
    RateRule nicknames{10.0 / 3600, 5};       // per player
};

// Where a limit is counted: in this instance's memory, or in the database for every instance
// (the low-rate endpoints, which use the database anyway).
enum class Counted { here, shared };

struct ServiceConfig {
    std::string primary;  // libpq connection string of the primary
    std::string standby;  // of a streaming standby for board reads; empty for none
    std::size_t poolSize = 8;
    // Threads replaying records; 0: one per CPU the process may run on.
    std::size_t verifyThreads = 0;
    WriterOptions writer;
    std::string key;  // the game ids' signing key
    Limits limits;
};

// One request as the HTTP layer hands it over; the views look into the HTTP layer's own
// request, which outlives the call.
struct HttpRequest {
    std::string_view method;
    std::string_view path;
    std::vector<std::pair<std::string, std::string>> query;
    std::string_view authorization;
    std::string_view contentType;
    std::string_view body;
    std::string address;  // the client's address
};

struct HttpReply {
    int status = 200;
    std::string body;
    int retryAfter = 0;  // seconds; 0 sends no Retry-After
    std::string allow;   // for 405
};

HttpReply errorReply(const ApiError& error);

// The /v1 API over PostgreSQL. Holds no state another instance needs: the database is the
// store of record, the board cache follows its change notices, the limits of registering,
// starting games and nicknames are counted in the database; the per-address and submission
// limits are local (a balancer in front keeps its own per-address count).
class Service {
  public:
    Service(ServiceConfig config, std::unique_ptr<RecordVerifier> verifier);
    ~Service();

    // Connects and applies the migrations; throws pg::Unavailable when the primary is away.
    void prepare();

    HttpReply handle(const HttpRequest& request);

  private:
    struct Player {
        std::string id;
        std::optional<std::string> nickname;
        std::int64_t createdMs = 0;
    };
    HttpReply route(const HttpRequest& request);
    // The request's player, or the 401 to answer.
    std::variant<Player, ApiError> authenticate(const HttpRequest& request);
    // The same for a request that only needs the player's id and writes rows referring to the
    // player (so that the store refuses them for a deleted player): from the credential cache
    // when it holds the player.
    std::variant<std::string, ApiError> authenticateWriter(const HttpRequest& request);
    std::optional<ApiError> limit(std::string_view what, const std::string& key,
                                  const RateRule& rule, Counted counted = Counted::here);

    HttpReply health();
    HttpReply registerPlayer(const HttpRequest& request);
    HttpReply me(const HttpRequest& request);
    HttpReply deleteMe(const HttpRequest& request);
    HttpReply setNickname(const HttpRequest& request);
    HttpReply ranks(const HttpRequest& request);
    HttpReply startGame(const HttpRequest& request);
    HttpReply submit(const HttpRequest& request);
    HttpReply board(const HttpRequest& request, std::string_view modeText);
    std::string loadBoard(int mode, int span, std::int64_t spanStartMs, const std::string& lsn);

    ServiceConfig config_;
    std::unique_ptr<RecordVerifier> verifier_;
    GameTokens tokens_;
    pg::Pool primary_;
    std::unique_ptr<pg::Pool> standby_;
    RateLimiter limiter_;
    CredentialCache credentials_;
    // In this order: the board cache's listener feeds the rank cache, the writer places games
    // with it, so the rank cache outlives both.
    RankCache ranks_;
    std::unique_ptr<BoardCache> boards_;
    std::unique_ptr<ScoreWriter> writer_;
    // Hands judged games to the writer: made after it and stopped before it, so that no
    // replay finishes with no writer to take its game.
    std::unique_ptr<WorkPool> verifiers_;
};

// The answer to a stored submission: the same body for the first answer and every resend.
HttpReply submissionReply(const StoredSubmission& stored, const std::string& gameId);

}  // namespace scores
