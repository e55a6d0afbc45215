#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/pg.hpp"

// The service's tables in PostgreSQL: every statement here takes outside values as bound
// parameters only.
namespace scores {

struct Migration {
    int version;
    const char* name;
    const char* sql;
};
// The migrations in the tree (server/migrations), in version order.
const std::vector<Migration>& migrations();

// Applies the missing migrations in one transaction under an advisory lock, so that several
// instances starting at once apply each exactly once. Returns the number applied.
int migrate(pg::Connection& connection, const std::vector<Migration>& list = migrations());

struct PlayerRow {
    std::string id;
    std::optional<std::string> nickname;
    std::int64_t createdMs = 0;
    std::string secretHash;
};

struct BoardRow {
    std::string nickname;
    std::int64_t score = 0;
    std::int64_t achievedMs = 0;
};

struct RankRow {
    int mode = 0;
    int span = 0;
    std::int64_t best = 0;
    std::int64_t rank = 0;
    std::int64_t achievedMs = 0;
};

// A submitted game as stored: the answer to a resend is made from it.
struct StoredSubmission {
    std::string playerId;
    std::string digest;
    int mode = 0;
    bool accepted = false;
    std::int64_t score = 0;
    std::string reason;
    std::string detail;
    std::optional<std::int64_t> replayedScore;
    std::int64_t places[3] = {0, 0, 0};
    std::int64_t submittedMs = 0;
};

struct NewSubmission {
    std::string gameId;
    std::string playerId;
    int mode = 0;
    std::string digest;
    std::int64_t score = 0;
    std::int64_t issuedMs = 0;
    std::int64_t submittedMs = 0;
};

struct Rejection {
    std::string reason;
    std::string detail;
    std::optional<std::int64_t> replayedScore;
};

// The start of each span holding `ms`: all (the epoch), week, today.
struct SpanStarts {
    std::int64_t ms[3];
};
SpanStarts spanStarts(std::int64_t ms);

namespace store {

std::string registerPlayer(pg::Connection& c, const std::string& secretHash,
                           const std::optional<std::string>& nickname);
std::optional<PlayerRow> findPlayer(pg::Connection& c, const std::string& id);
// False when the player is gone.
bool setNickname(pg::Connection& c, const std::string& id, const std::string& nickname);
bool deletePlayer(pg::Connection& c, const std::string& id);

// Stores an accepted game and raises the player's bests, in one statement (one commit); sends
// the board's change notice when a best changed. nullopt when the game id was stored before
// (the caller then reads what was stored). Throws pg::QueryError with SQLSTATE 23503 when the
// player is gone.
std::optional<StoredSubmission> recordAccepted(pg::Connection& c, const NewSubmission& game);
// Stores a rejected game so that its id stays used; false when it was stored before.
bool recordRejected(pg::Connection& c, const NewSubmission& game, const Rejection& why);
std::optional<StoredSubmission> findSubmission(pg::Connection& c, const std::string& gameId);

std::vector<BoardRow> board(pg::Connection& c, int mode, int span, std::int64_t spanStartMs,
                            int limit);
std::vector<RankRow> ranks(pg::Connection& c, const std::string& playerId, const SpanStarts& spans);

}  // namespace store

// The channel of the boards' change notices; the payload is the mode number, or "*" for all.
inline constexpr const char* kBoardChannel = "scores_board";

}  // namespace scores
