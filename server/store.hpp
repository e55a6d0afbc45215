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

// Games are stored by the score writer (server/score_writer.hpp), in batches.
std::optional<StoredSubmission> findSubmission(pg::Connection& c, const std::string& gameId);

std::vector<BoardRow> board(pg::Connection& c, int mode, int span, std::int64_t spanStartMs,
                            int limit);
std::vector<RankRow> ranks(pg::Connection& c, const std::string& playerId, const SpanStarts& spans);

}  // namespace store

// The channel of the boards' change notices. Payloads: "b MODE PLAYER SCORE MS" for a game
// that raised a player's bests (several joined by ';'), "d PLAYER" for a deleted player, "*"
// for a nickname changed, a bare mode number for a change of that mode without details.
inline constexpr const char* kBoardChannel = "scores_board";

}  // namespace scores
