/*
 * Answers the HTTP requests of the score service: players, nicknames, ranks, game starts,
 * submissions and boards. A request enters through handle(), which turns exceptions into error
 * replies, then passes the address limit and the route table to one handler, which checks its
 * input, the credential and its own limit before doing the work. A game id is signed when a game
 * starts and checked again on submission, where the record is judged on the verifier threads and
 * the result goes to the score writer. prepare() has to run before requests are served, since it
 * creates the board cache and the writer.
 */
#include "server/service.hpp"

#include <algorithm>
#include <cstdio>

#include "core/nickname_rules.hpp"
#include "server/codec.hpp"
#include "server/shared_rate_limit.hpp"

namespace scores {

namespace {

using nlohmann::json;

constexpr int kBoardSize = 100;
// Seconds a client is told to wait, for the database and for the verifier.
constexpr int kRetryDatabase = 2;
constexpr int kRetryVerifier = 30;
// Passed to both connection pools, the primary's and the standby's.
constexpr auto kPoolWait = std::chrono::milliseconds(2000);

std::string dump(const json& value) {
    // Compact output. Invalid UTF-8 is replaced instead of making the library throw, so an odd
    // byte in a stored text cannot turn an answer into a 500.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// `text` as a JSON string. Ids of checked games need no escapes (base64url and dots): they
// are copied between quotes; anything else is escaped by the library.
void appendJsonString(std::string& out, std::string_view text) {
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        // The cast keeps bytes from 0x80 up, negative where char is signed, from being taken for
        // control characters.
        return static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
    });
    if (!plain) {
        out += dump(std::string(text));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

HttpReply ok(int status, const json& body) {
    return {status, dump(body), 0, {}};
}

// The wait is given twice: in the body for clients that read the JSON, and in retryAfter for the
// header.
ApiError unavailable(std::string reason, int retryAfter) {
    ApiError error{503, "unavailable",
                   reason == "database" ? "the score store is unavailable"
                                        : "the record verifier is unavailable"};
    error.extra["reason"] = reason;
    error.extra["retry_after"] = retryAfter;
    error.retryAfter = retryAfter;
    return error;
}

ApiError unauthorized() {
    return {401, "unauthorized", "a valid player credential is needed"};
}

json timeOrNull(std::optional<std::int64_t> ms) {
    return ms ? json(formatTime(*ms)) : json(nullptr);
}

// The one value of query parameter `name`, nullopt when absent; an error for any other name
// or a repeated one.
std::variant<std::optional<std::string>, ApiError> queryValue(const HttpRequest& request,
                                                              std::string_view name) {
    // For the name "mode", mode=Easy&mode=Hard is refused as repeated and span=week as unknown, so
    // a misspelt parameter is reported and not silently ignored.
    std::optional<std::string> value;
    for (const auto& [key, item] : request.query) {
        if (key != name) {
            return badField("unknown_field", key, "query parameter '" + key + "' is not known");
        }
        if (value) {
            return badField("wrong_type", key, "query parameter '" + key + "' is repeated");
        }
        value = item;
    }
    return value;
}

bool jsonBody(const HttpRequest& request) {
    // A request without a body needs no content type.
    if (request.body.empty()) {
        return true;
    }
    const std::string_view type = request.contentType;
    const std::string_view kJson = "application/json";
    // The name must be followed by the end or a semicolon: "application/json; charset=utf-8"
    // passes, "application/jsonp" does not. A shorter type already fails the first comparison, so
    // the index stays in range.
    return type.substr(0, kJson.size()) == kJson &&
           (type.size() == kJson.size() || type[kJson.size()] == ';');
}

ApiError nicknameError(core::NicknameProblem problem) {
    ApiError error =
        badField("invalid_nickname", "nickname",
                 "the nickname breaks a rule: " + std::string(core::nicknameProblemName(problem)));
    error.extra["reason"] = std::string(core::nicknameProblemName(problem));
    return error;
}

}  // namespace

HttpReply errorReply(const ApiError& error) {
    return {error.status, errorBody(error), error.retryAfter, {}};
}

// Gives the same answer for a game stored just now and for one read back after a resend, since
// both arrive as a StoredSubmission.
HttpReply submissionReply(const StoredSubmission& stored, const std::string& gameId) {
    if (stored.accepted) {
        // Written out directly (the hot answer), with the members in the order a JSON object
        // of the library prints them, so that it reads exactly as the other answers do.
        std::string body = R"({"accepted_at":")";
        body += formatTime(stored.submittedMs);
        body += R"(","game_id":)";
        appendJsonString(body, gameId);
        body += R"(,"mode":")";
        body += modeName(stored.mode);
        body += R"(","place":{"all":)";
        body += std::to_string(stored.places[0]);
        body += R"(,"today":)";
        // Places are indexed by span number, all 0, week 1, today 2, while the JSON names are
        // sorted; hence the indices run 0, 2, 1.
        body += std::to_string(stored.places[2]);
        body += R"(,"week":)";
        body += std::to_string(stored.places[1]);
        body += R"(},"score":)";
        body += std::to_string(stored.score);
        body += R"(,"status":"accepted"})";
        return {200, std::move(body), 0, {}};
    }
    // A rejected record is an error reply, but it is stored as well, so a resend gets this same
    // reply from the stored row.
    ApiError error{422, "record_rejected", "the record was not accepted: " + stored.reason};
    error.extra["reason"] = stored.reason;
    error.extra["game_id"] = gameId;
    if (!stored.detail.empty()) {
        error.extra["detail"] = stored.detail;
    }
    if (stored.replayedScore) {
        error.extra["replayed_score"] = *stored.replayedScore;
    }
    return errorReply(error);
}

// The members are built from config_, not from the parameter, which has been moved from by then.
// Without a standby address standby_ stays null and boards are read from the primary.
Service::Service(ServiceConfig config, std::unique_ptr<RecordVerifier> verifier)
    : config_(std::move(config)),
      verifier_(std::move(verifier)),
      tokens_(config_.key),
      primary_(config_.primary, config_.poolSize, kPoolWait),
      verifiers_(config_.verifyThreads) {
    if (!config_.standby.empty()) {
        standby_ = std::make_unique<pg::Pool>(config_.standby, config_.poolSize, kPoolWait);
    }
}

Service::~Service() = default;

// Migrations run first, so that the tables exist before the board cache and the writer start using
// them. Handlers use boards_ and writer_ without a null check.
void Service::prepare() {
    auto connection = primary_.acquire();
    const int applied = migrate(*connection);
    if (applied > 0) {
        std::fprintf(stderr, "colorballs-scores: applied %d migration(s)\n", applied);
    }
    boards_ = std::make_unique<BoardCache>(config_.primary, &ranks_);
    writer_ = std::make_unique<ScoreWriter>(config_.primary, ranks_, config_.writer);
}

// The outer boundary of a request. An unavailable database becomes a 503 with a wait; the other
// two handlers log and fall through to the 500 at the end. The client gets a fixed text, while the
// details go to stderr.
HttpReply Service::handle(const HttpRequest& request) {
    try {
        return route(request);
    } catch (const pg::Unavailable& e) {
        std::fprintf(stderr, "colorballs-scores: database unavailable: %s\n", e.what());
        return errorReply(unavailable("database", kRetryDatabase));
    } catch (const pg::QueryError& e) {
        std::fprintf(stderr, "colorballs-scores: statement failed (%s): %s\n", e.sqlState().c_str(),
                     e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "colorballs-scores: request failed: %s\n", e.what());
    }
    return errorReply({500, "internal", "the service failed on this request"});
}

// Takes one token for `key`; nullopt means the request may go on, otherwise the error carries the
// seconds to wait. The bucket name joins both parts, as in "games:" and the player id, so
// different limits do not use up each other's tokens. A shared count goes through a primary
// connection held just for that expression; the other kind stays in limiter_.
std::optional<ApiError> Service::limit(std::string_view what, const std::string& key,
                                       const RateRule& rule, Counted counted) {
    const std::string bucket = std::string(what) + ":" + key;
    const auto wait = counted == Counted::shared
                          ? takeSharedToken(*primary_.acquire(), bucket, rule)
                          : limiter_.take(bucket, rule);
    if (!wait) {
        return std::nullopt;
    }
    ApiError error{429, "rate_limited", "too many requests; try again later"};
    error.extra["retry_after"] = *wait;
    error.extra["limit"] = std::string(what);
    error.retryAfter = *wait;
    return error;
}

HttpReply Service::route(const HttpRequest& request) {
    const std::string_view path = request.path;
    const std::string_view method = request.method;
    // Answered before the address limit, so frequent health probes are not turned away.
    if (path == "/v1/health") {
        return method == "GET" ? health() : HttpReply{405, "", 0, "GET"};
    }
    if (auto error = limit("address", request.address, config_.limits.perAddress)) {
        return errorReply(*error);
    }
    if (!jsonBody(request)) {
        return errorReply({415, "unsupported_media_type", "bodies are application/json"});
    }
    // Handlers are member pointers, which lets the whole table be a compile-time constant. A path
    // with several methods has one row for each.
    struct Route {
        std::string_view path;
        std::string_view method;
        HttpReply (Service::*handler)(const HttpRequest&);
    };
    static constexpr Route kRoutes[] = {
        {"/v1/players", "POST", &Service::registerPlayer},
        {"/v1/players/me", "GET", &Service::me},
        {"/v1/players/me", "DELETE", &Service::deleteMe},
        {"/v1/players/me/nickname", "PUT", &Service::setNickname},
        {"/v1/players/me/ranks", "GET", &Service::ranks},
        {"/v1/games", "POST", &Service::startGame},
        {"/v1/submissions", "POST", &Service::submit},
    };
    // Collects the methods of rows whose path fits but whose method does not. It stays empty for
    // an unknown path, which separates 405 from 404: PATCH on /v1/players/me gives "GET, DELETE".
    std::string allowed;
    for (const Route& r : kRoutes) {
        if (r.path == path) {
            if (r.method == method) {
                return (this->*r.handler)(request);
            }
            allowed += (allowed.empty() ? "" : ", ") + std::string(r.method);
        }
    }
    constexpr std::string_view kBoards = "/v1/boards/";
    // Boards carry the mode in the path and so are not in the table. One segment is accepted:
    // /v1/boards/Easy hands on "Easy", and a further slash leads to the 404.
    if (allowed.empty() && path.compare(0, kBoards.size(), kBoards) == 0 &&
        path.find('/', kBoards.size()) == std::string::npos) {
        if (method == "GET") {
            return board(request, std::string_view(path).substr(kBoards.size()));
        }
        allowed = "GET";
    }
    if (!allowed.empty()) {
        HttpReply reply = errorReply({405, "method_not_allowed", "use " + allowed});
        reply.allow = allowed;
        return reply;
    }
    return errorReply({404, "not_found", "no such path"});
}

// Checks the credential against the primary and returns the player's row. A malformed header, an
// unknown id and a wrong secret all get the same 401.
std::variant<Service::Player, ApiError> Service::authenticate(const HttpRequest& request) {
    const auto credential = parseAuthorization(request.authorization);
    if (!credential) {
        return unauthorized();
    }
    auto connection = primary_.acquire();
    const auto row = store::findPlayer(*connection, credential->playerId);
    // The hash is compared even for an unknown player, so that the time taken does not tell
    // which ids exist.
    const std::string expected = row ? row->secretHash : std::string(32, '\0');
    const bool match = equalInConstantTime(sha256(credential->secret), expected);
    if (!row || !match) {
        return unauthorized();
    }
    // Reached only after a match, so later submissions by this player can be checked without a
    // query.
    credentials_.put(row->id, row->secretHash);
    return Player{row->id, row->nickname, row->createdMs};
}

// The shorter check for submissions, which needs just the player id. A held id may belong to a
// player deleted since; the writer's statement looks for the player again, and submit() then
// answers 401.
std::variant<std::string, ApiError> Service::authenticateWriter(const HttpRequest& request) {
    const auto credential = parseAuthorization(request.authorization);
    if (!credential) {
        return unauthorized();
    }
    // A held hash is the stored one (a secret never changes), so a mismatch is final. That a
    // held id answers sooner than another tells only that an id the caller already has was
    // used lately; ids are never shown to other players.
    if (const auto held = credentials_.find(credential->playerId)) {
        if (!equalInConstantTime(sha256(credential->secret), *held)) {
            return unauthorized();
        }
        return credential->playerId;
    }
    // Nothing held for this id: the full check runs, and on success it fills the cache for next
    // time.
    auto player = authenticate(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return *error;
    }
    return std::get<Player>(player).id;
}

HttpReply Service::health() {
    auto connection = primary_.acquire();
    // A round trip to the primary, so the answer says more than that the process runs; an
    // unavailable database surfaces as the 503 of handle().
    connection->exec("SELECT 1");
    return ok(200, {{"status", "ok"}});
}

HttpReply Service::registerPlayer(const HttpRequest& request) {
    // Counted by address, as there is no player id yet.
    if (auto error =
            limit("register", request.address, config_.limits.registrations, Counted::shared)) {
        return errorReply(*error);
    }
    auto parsed = parseRegister(request.body);
    if (auto* error = std::get_if<ApiError>(&parsed)) {
        return errorReply(*error);
    }
    std::optional<std::string> nickname;
    if (const auto& raw = std::get<RegisterRequest>(parsed).nickname) {
        const auto check = core::checkNickname(*raw);
        if (check.problem != core::NicknameProblem::none) {
            return errorReply(nicknameError(check.problem));
        }
        // The checker's form of the nickname is stored and sent back, not the raw text of the
        // request.
        nickname = check.nickname;
    }
    // 32 bytes are 256 bits, which at 6 bits a character make 43 characters without padding, the
    // length a credential must have.
    const std::string secret = encodeBase64Url(randomBytes(32));
    auto connection = primary_.acquire();
    // The store receives just the hash. The secret itself appears in this answer alone and cannot
    // be read back later.
    const std::string id = store::registerPlayer(*connection, sha256(secret), nickname);
    return ok(201, {{"player_id", id},
                    {"secret", secret},
                    {"nickname", nickname ? json(*nickname) : json(nullptr)}});
}

HttpReply Service::me(const HttpRequest& request) {
    auto player = authenticate(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return errorReply(*error);
    }
    const Player& p = std::get<Player>(player);
    return ok(200, {{"player_id", p.id},
                    {"nickname", p.nickname ? json(*p.nickname) : json(nullptr)},
                    {"created_at", formatTime(p.createdMs)}});
}

HttpReply Service::deleteMe(const HttpRequest& request) {
    auto player = authenticate(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return errorReply(*error);
    }
    auto connection = primary_.acquire();
    const std::string& id = std::get<Player>(player).id;
    // Dropped before the row is deleted. Should the deletion fail, the next submission merely goes
    // through the full check again.
    credentials_.erase(id);
    // False when no row was deleted, for instance because a second request got there first; the
    // credential is then as good as unknown.
    if (!store::deletePlayer(*connection, id)) {
        return errorReply(unauthorized());
    }
    // Submissions pass their mode here; -1 is no mode number, because a player can stand on the
    // boards of several modes.
    boards_->changedHere(-1);
    return ok(200, {{"deleted", true}});
}

HttpReply Service::setNickname(const HttpRequest& request) {
    auto player = authenticate(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return errorReply(*error);
    }
    const std::string& id = std::get<Player>(player).id;
    // Counted by player and before the body is parsed, so a nickname that breaks a rule uses up a
    // token too.
    if (auto error = limit("nickname", id, config_.limits.nicknames, Counted::shared)) {
        return errorReply(*error);
    }
    auto parsed = parseNickname(request.body);
    if (auto* error = std::get_if<ApiError>(&parsed)) {
        return errorReply(*error);
    }
    const auto check = core::checkNickname(std::get<NicknameRequest>(parsed).nickname);
    if (check.problem != core::NicknameProblem::none) {
        return errorReply(nicknameError(check.problem));
    }
    auto connection = primary_.acquire();
    if (!store::setNickname(*connection, id, check.nickname)) {
        return errorReply(unauthorized());
    }
    // Boards show nicknames, so a rename can change the boards of any mode the player appears on.
    boards_->changedHere(-1);
    return ok(200, {{"nickname", check.nickname}});
}

HttpReply Service::ranks(const HttpRequest& request) {
    auto modeParam = queryValue(request, "mode");
    if (auto* error = std::get_if<ApiError>(&modeParam)) {
        return errorReply(*error);
    }
    // Stays empty when no mode was asked for. A bad mode is refused before the credential costs a
    // query.
    std::optional<int> onlyMode;
    if (const auto& text = std::get<std::optional<std::string>>(modeParam)) {
        onlyMode = parseMode(*text);
        if (!onlyMode) {
            return errorReply(
                badField("invalid_mode", "mode", "mode must be Easy, Normal, Hard or Time"));
        }
    }
    auto player = authenticate(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return errorReply(*error);
    }
    const SpanStarts spans = spanStarts(nowMs());
    std::vector<RankRow> rows;
    {
        // From the primary: a player looks here right after a game and expects to find it.
        auto connection = primary_.acquire();
        // The inner block gives the connection back to the pool before the JSON is built.
        rows = store::ranks(*connection, std::get<Player>(player).id, spans);
    }
    // Each combination gets an entry even if the player has no game in it, with best, rank and
    // date null. Four modes and three spans make 12 entries, or 3 when one mode was asked for.
    json list = json::array();
    for (int mode = 0; mode < kModeCount; ++mode) {
        if (onlyMode && mode != *onlyMode) {
            continue;
        }
        for (int span = 0; span < kSpanCount; ++span) {
            json entry = {{"mode", modeName(mode)},
                          {"span", spanName(span)},
                          {"best", nullptr},
                          {"rank", nullptr},
                          {"date", nullptr}};
            for (const RankRow& row : rows) {
                if (row.mode == mode && row.span == span) {
                    entry["best"] = row.best;
                    entry["rank"] = row.rank;
                    entry["date"] = timeOrNull(row.achievedMs);
                }
            }
            list.push_back(entry);
        }
    }
    return ok(200, {{"ranks", list}});
}

// Issues a game without storing a row for it: the player, mode, seed and time travel inside the
// signed id, and submit() takes them from there.
HttpReply Service::startGame(const HttpRequest& request) {
    auto parsed = parseGame(request.body);
    if (auto* error = std::get_if<ApiError>(&parsed)) {
        return errorReply(*error);
    }
    auto player = authenticate(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return errorReply(*error);
    }
    const std::string& id = std::get<Player>(player).id;
    if (auto error = limit("games", id, config_.limits.games, Counted::shared)) {
        return errorReply(*error);
    }
    GameClaims claims;
    claims.nonce = randomBytes(16);
    claims.player = id;
    claims.mode = std::get<GameRequest>(parsed).mode;
    std::uint64_t seed = 0;
    for (const char b : randomBytes(8)) {
        // Joins the eight bytes, the first becoming the highest. The cast stops a negative char
        // from setting all the upper bits.
        seed = (seed << 8) | static_cast<unsigned char>(b);
    }
    // Keeps the low 53 bits, at most 9007199254740991. Clients that read JSON numbers as doubles
    // hold integers up to there exactly, and a rounded seed would start another game.
    claims.seed = seed & ((std::uint64_t{1} << 53) - 1);
    claims.issuedMs = nowMs();
    return ok(201, {{"game_id", tokens_.sign(claims)},
                    {"mode", modeName(claims.mode)},
                    {"seed", claims.seed},
                    {"issued_at", formatTime(claims.issuedMs)},
                    {"expires_at", formatTime(claims.issuedMs + kGameLifetimeMs)}});
}

// The checks run from cheap to costly: body, credential, signature, owner, limit, and only then
// the replay. A game refused before the replay is not stored, so its id stays unused.
HttpReply Service::submit(const HttpRequest& request) {
    auto parsed = parseSubmission(request.body);
    if (auto* error = std::get_if<ApiError>(&parsed)) {
        return errorReply(*error);
    }
    const SubmissionRequest& submission = std::get<SubmissionRequest>(parsed);
    auto player = authenticateWriter(request);
    if (auto* error = std::get_if<ApiError>(&player)) {
        return errorReply(*error);
    }
    const std::string& id = std::get<std::string>(player);
    // Yields the claims put in by startGame(), or nothing if the id does not check out. Mode and
    // issue time are taken from here, not from the request body.
    const auto claims = tokens_.check(submission.gameId);
    if (!claims) {
        return errorReply(
            badField("invalid_game_id", "game_id", "this game id was not issued here"));
    }
    if (claims->player != id) {
        return errorReply({403, "wrong_player", "this game was issued to another player"});
    }
    if (auto error = limit("submissions", id, config_.limits.submissions)) {
        return errorReply(*error);
    }
    // Decides what a second submission of a game gets. The same record from the same player
    // receives the stored answer, accepted or rejected; another record is a conflict, so the first
    // one stands.
    const auto sameOrConflict = [&](const StoredSubmission& stored, const std::string& digest) {
        if (stored.digest == digest && stored.playerId == id) {
            return submissionReply(stored, submission.gameId);
        }
        return errorReply(
            {409, "game_already_submitted", "this game was submitted with another record"});
    };
    // Replaying costs less than a look-up: a resend is replayed too, and its write finds the
    // stored game and answers with what was stored.
    const std::int64_t now = nowMs();
    // The lambda refers to locals of this call, which is sound because run() hands back the
    // verdict before they go out of scope. `now` is read once, so the judge and the stored row use
    // the same submission time.
    const Verdict verdict =
        verifiers_.run([&] { return judgeRecord(submission, *claims, now, *verifier_); });
    // Returned before the writer is involved: no verdict was reached, so the id must not be used
    // up and the client can send the game again.
    if (verdict.outcome == Verdict::Outcome::unavailable) {
        return errorReply(unavailable("verifier", kRetryVerifier));
    }
    NewSubmission game{submission.gameId, id, claims->mode, verdict.digest, submission.score,
                       claims->issuedMs,  now};
    // Stored with the other games arriving meanwhile, in one commit; answered after it.
    std::optional<Rejection> rejection;
    // A rejection is written too, which uses up the id: a refused game cannot be tried again with
    // another record.
    if (verdict.outcome != Verdict::Outcome::accepted) {
        rejection = Rejection{verdict.reason, verdict.detail, verdict.replayedScore};
    }
    const WriteOutcome outcome = writer_->write(game, rejection);
    if (outcome.kind == WriteOutcome::Kind::playerGone) {
        return errorReply(unauthorized());  // the player was deleted meanwhile
    }
    if (outcome.kind == WriteOutcome::Kind::stored) {
        // Rejected games do not appear on boards, so only an accepted one reports a change for its
        // mode.
        if (outcome.stored.accepted) {
            boards_->changedHere(claims->mode);
        }
        return submissionReply(outcome.stored, submission.gameId);
    }
    // Taken only on this path. A first submission gets its whole answer from the writer and needs
    // no connection of its own here.
    auto connection = primary_.acquire();
    // Stored before: a resend, or the same game sent twice at once.
    const auto stored = store::findSubmission(*connection, submission.gameId);
    if (!stored) {
        // Becomes a 503 with a wait in handle(), which invites the client to resend.
        throw pg::Unavailable("a stored submission could not be read back");
    }
    return sameOrConflict(*stored, verdict.digest);
}

// Builds the JSON text of one board for the cache. `lsn` is the write-ahead log position the data
// must include: a standby that has not replayed that far would show a board older than the change
// that caused the reload.
std::string Service::loadBoard(int mode, int span, std::int64_t spanStartMs,
                               const std::string& lsn) {
    std::vector<BoardRow> rows;
    bool done = false;
    if (standby_ && lsn != BoardCache::kPrimaryOnly) {
        try {
            auto connection = standby_->acquire();
            // True when the standby has replayed up to the position. An empty position makes the
            // comparison NULL, and coalesce then lets the standby answer as it is. The recovery
            // test turns away a server that is no longer a standby, for example after a promotion.
            const pg::Result caught = connection->exec(
                "SELECT coalesce(pg_last_wal_replay_lsn() >= NULLIF($1, '')::pg_lsn, $1 = '')"
                " AND pg_is_in_recovery()",
                pg::Params().add(lsn));
            if (caught.text(0, 0) == "t") {
                rows = store::board(*connection, mode, span, spanStartMs, kBoardSize);
                done = true;
            }
        } catch (const pg::Unavailable&) {
            // The standby is away: the primary answers.
        }
    }
    // The fallback for all cases: no standby, the primary demanded, a standby lagging behind or
    // one out of reach.
    if (!done) {
        auto connection = primary_.acquire();
        rows = store::board(*connection, mode, span, spanStartMs, kBoardSize);
    }
    json entries = json::array();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The rank is the row's position, so the order given by the store decides, and equal
        // scores still get different ranks: the first two rows are 1 and 2.
        entries.push_back({{"rank", i + 1},
                           {"nickname", rows[i].nickname},
                           {"score", rows[i].score},
                           {"date", formatTime(rows[i].achievedMs)}});
    }
    return dump({{"mode", modeName(mode)},
                 {"span", spanName(span)},
                 {"since", formatTime(spanStartMs)},
                 {"entries", entries}});
}

HttpReply Service::board(const HttpRequest& request, std::string_view modeText) {
    const auto mode = parseMode(modeText);
    if (!mode) {
        return errorReply(
            badField("invalid_mode", "mode", "mode must be Easy, Normal, Hard or Time"));
    }
    auto spanParam = queryValue(request, "span");
    if (auto* error = std::get_if<ApiError>(&spanParam)) {
        return errorReply(*error);
    }
    // Without a span parameter the board is the one of all time, span 0.
    int span = 0;
    if (const auto& text = std::get<std::optional<std::string>>(spanParam)) {
        const auto parsedSpan = parseSpan(*text);
        if (!parsedSpan) {
            return errorReply(badField("invalid_span", "span", "span must be all, week or today"));
        }
        span = *parsedSpan;
    }
    // Computed once and used both for the cache look-up and for the load, so a request at the turn
    // of a day cannot file one day's rows under another.
    const std::int64_t start = spanStarts(nowMs()).ms[span];
    // The cache supplies the finished body, calling back into loadBoard() with the position it
    // wants when it has to load. The lambda refers to locals, so it must not be kept beyond this
    // call.
    return {
        200,
        boards_->get(*mode, span, start,
                     [&](const std::string& lsn) { return loadBoard(*mode, span, start, lsn); }),
        0,
        {}};
}

}  // namespace scores
