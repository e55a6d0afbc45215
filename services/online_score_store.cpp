/*
 * Puts a remote ranking service in front of a local score store. Plain submissions and fetches go
 * straight to the local store, while boards come from the service when online rankings are on and
 * fall back to the local list. A ranked game moves from the issued list (id and seed) to the
 * in-play list (by record id) and, once finished, into a submission queue; the three lists are
 * kept in GuardedPrefs so that a later run can go on with them. HTTP exchanges go through
 * request(), which updates the reachability state before the caller's handler runs.
 */
#include "services/online_score_store.hpp"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <nlohmann/json.hpp>
#include <thread>
#include <utility>

#include "common/modes.hpp"
#include "engine/log.hpp"
#include "engine/main_queue.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/local_score_store.hpp"
#include "services/nickname.hpp"

namespace {

using engine::net::HttpResponse;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr const char* kBoardsPrefix = "scores/";

// The mode (0 to 3) of a store path ("scores/Easy"), or -1.
std::int32_t modeOfPath(std::string_view path) {
    // substr stops at the end of the view, so a path shorter than the prefix just compares
    // unequal.
    if (path.substr(0, std::string_view(kBoardsPrefix).size()) != kBoardsPrefix) {
        return -1;
    }
    const std::string_view name = path.substr(std::string_view(kBoardsPrefix).size());
    for (const modes::ModeInfo& mode : modes::all()) {
        if (name == mode.key) {
            return mode.number;
        }
    }
    return -1;
}

// The service names a mode without the prefix; adding it lets both spellings share one lookup. A
// missing or unknown name gives -1, which equals no mode a game is asked for.
std::int32_t modeOfName(std::string_view name) {
    return modeOfPath(std::string(kBoardsPrefix) + std::string(name));
}

const char* spanName(ScoreStore::BoardSpan span) {
    switch (span) {
        case ScoreStore::BoardSpan::Week:
            return "week";
        case ScoreStore::BoardSpan::Today:
            return "today";
        case ScoreStore::BoardSpan::All:
            break;
    }
    return "all";
}

// The replace handler puts a substitute character where a string holds invalid UTF-8. The default
// handler would throw, and ChangeNickname passes the player's text on uncleaned.
std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

// The body of an answer as a JSON object, or null when it is none.
json parsed(const HttpResponse& response) {
    // With exceptions off, malformed text gives a discarded value; that is not an object either,
    // so it ends up as null like an array or a number would.
    json body = json::parse(response.body, nullptr, false);
    return body.is_object() ? body : json();
}

// "2027-01-04T06:58:10.456Z" as seconds since 1970, 0 when it is not such a time.
std::int64_t secondsOf(const json& value) {
    if (!value.is_string()) {
        return 0;
    }
    std::tm tm{};
    const std::string text = value.get<std::string>();
    // The fraction and the Z after the seconds are not read. For the example above tm_year becomes
    // 127 and tm_mon 0, as std::tm counts from 1900 and from January.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6) {
        return 0;
    }
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift the result by the machine's time zone.
    return static_cast<std::int64_t>(timegm(&tm));
}

// The fields of an answer, read without trusting it: a missing field or one of another type
// reads as the default, an integer outside 32 bits too.
std::string textField(const json& object, const char* key, std::string fallback = {}) {
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return fallback;
}

std::int32_t intField(const json& object, const char* key, std::int32_t fallback = 0) {
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_number_integer()) {
            const auto value = found->get<std::int64_t>();
            // Checked on the unsigned value because the signed one has already wrapped:
            // 18446744073709551615 reads as -1 in 64 signed bits and would pass the range test
            // below.
            if (found->is_number_unsigned() && found->get<std::uint64_t>() > INT32_MAX) {
                return fallback;
            }
            if (value >= INT32_MIN && value <= INT32_MAX) {
                return static_cast<std::int32_t>(value);
            }
        }
    }
    return fallback;
}

// Reads full 64-bit values, record ids as well as seeds. Zero is a valid value, so absence is told
// by nullopt; a negative number, a fraction or a string counts as absent.
std::optional<std::uint64_t> seedField(const json& object, const char* key) {
    if (object.is_object()) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_number_unsigned()) {
            return found->get<std::uint64_t>();
        }
    }
    return std::nullopt;
}

// The contains() test has to come before object[key]: on a const object, operator[] requires that
// the key exists.
bool hasText(const json& object, const char* key) {
    return object.is_object() && object.contains(key) && object[key].is_string();
}

std::string errorCode(const HttpResponse& response) {
    return textField(parsed(response), "error");
}

// What a failed exchange is called in the log: never the headers (they hold the credential).
std::string describeFailure(const HttpResponse& response) {
    if (!response.answered()) {
        return response.error;
    }
    std::string code = errorCode(response);
    return "status " + std::to_string(response.status) + (code.empty() ? "" : " " + code);
}

}  // namespace

OnlineScoreStore::OnlineScoreStore(std::unique_ptr<ScoreStore> local,
                                   std::unique_ptr<engine::net::HttpClient> http,
                                   std::string_view baseUrl)
    : local_(std::move(local)), baseUrl_(UsableUrl(baseUrl)), http_(std::move(http)) {
    if (!local_) {
        local_ = std::make_unique<LocalScoreStore>();
    }
    // The queue and the issued games left by an earlier run with this service.
    if (!ownService()) {
        return;
    }
    const json queue = json::parse(GuardedPrefs::GetString(kQueueKey, "[]"), nullptr, false);
    if (queue.is_array()) {
        for (const json& item : queue) {
            // A damaged item is skipped on its own, and the rest of the list still loads.
            if (hasText(item, "game_id") && hasText(item, "record")) {
                queue_.push_back({textField(item, "game_id"), intField(item, "mode"),
                                  intField(item, "score"), textField(item, "record")});
            }
        }
    }
    const json inPlay = json::parse(GuardedPrefs::GetString(kInPlayKey, "[]"), nullptr, false);
    if (inPlay.is_array()) {
        for (const json& item : inPlay) {
            const std::optional<std::uint64_t> id = seedField(item, "record_id");
            if (hasText(item, "game_id") && id) {
                // The seed is 0 because saveInPlay() does not store it; a game already in play is
                // identified by its game id and record id.
                inPlay_.push_back({*id, {textField(item, "game_id"), intField(item, "mode"), 0}});
            }
        }
    }
    const json issued = json::parse(GuardedPrefs::GetString(kIssuedKey, "[]"), nullptr, false);
    if (issued.is_array()) {
        for (const json& item : issued) {
            const std::optional<std::uint64_t> seed = seedField(item, "seed");
            if (hasText(item, "game_id") && seed) {
                // An item without a mode gets -1, so it is not handed out for a real mode and does
                // not keep PrepareIssuedGames() from asking for a new game.
                issued_.push_back({textField(item, "game_id"), intField(item, "mode", -1), *seed});
            }
        }
    }
}

OnlineScoreStore::~OnlineScoreStore() = default;

OnlineScoreStore* OnlineScoreStore::Active() {
    return dynamic_cast<OnlineScoreStore*>(&ScoreStore::Current());
}

std::string OnlineScoreStore::UsableUrl(std::string_view url) {
    while (!url.empty() && url.back() == '/') {
        url.remove_suffix(1);
    }
    const bool http = url.substr(0, 7) == "http://";
    const bool https = url.substr(0, 8) == "https://";
    if (!http && !https) {
        return {};
    }
    if (url.size() <= (https ? 8u : 7u)) {
        return {};
    }
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        // Spaces and control characters have no place in a request address. After a '?' or '#',
        // the path added by request() would land in the query or the fragment.
        if (byte <= ' ' || byte == 0x7f || c == '?' || c == '#') {
            return {};
        }
    }
    return std::string(url);
}

// An address that was given wins and is remembered for later runs. A given empty one erases the
// remembered address and is returned as it is, so builtIn is used again only in a later call
// without a given address.
std::string OnlineScoreStore::ChooseUrl(const std::optional<std::string>& given,
                                        std::string_view builtIn) {
    if (given) {
        if (given->empty()) {
            GuardedPrefs::DeleteKey(kUrlKey);
        } else {
            GuardedPrefs::SetString(kUrlKey, *given);
        }
        GuardedPrefs::Save();
        return *given;
    }
    const std::string stored = GuardedPrefs::GetString(kUrlKey, "");
    return stored.empty() ? std::string(builtIn) : stored;
}

void OnlineScoreStore::Install(std::string_view baseUrl,
                               std::unique_ptr<engine::net::HttpClient> http) {
    if (UsableUrl(baseUrl).empty()) {
        if (!baseUrl.empty()) {
            engine::logWarning(
                "the score service's address is not a plain http(s) address; "
                "rankings stay local");
        }
        return;
    }
    // Unwraps the store in use first, so that Take() below yields the local store and not an
    // online store that would then be wrapped in another.
    if (Active() != nullptr) {
        Uninstall();
    }
    auto store = std::make_unique<OnlineScoreStore>(ScoreStore::Take(), std::move(http), baseUrl);
    engine::logInfo("score service: " + store->BaseUrl());
    ScoreStore::Select(std::move(store));
}

void OnlineScoreStore::Uninstall() {
    OnlineScoreStore* online = Active();
    if (online == nullptr) {
        return;
    }
    // The local store is moved out before Select() replaces the online store that owns it, so it
    // lives on as the current store.
    std::unique_ptr<ScoreStore> local = std::move(online->local_);
    ScoreStore::Select(std::move(local));
}

// Credentials, opt-in and saved lists count only for the address they were stored under. After a
// change of address the player reads as neither opted in nor registered until SetOptedIn() records
// the new one.
bool OnlineScoreStore::ownService() const {
    return Configured() && GuardedPrefs::GetString(kServiceKey, "") == baseUrl_;
}

bool OnlineScoreStore::OptedIn() const {
    return GuardedPrefs::GetInt(kOptInKey, 0) == 1 && ownService();
}

bool OnlineScoreStore::Registered() const {
    return ownService() && !GuardedPrefs::GetString(kPlayerKey, "").empty() &&
           !GuardedPrefs::GetString(kSecretKey, "").empty();
}

std::string OnlineScoreStore::Nickname() const {
    return Registered() ? GuardedPrefs::GetString(kNicknameKey, "") : std::string();
}

// Goes to the local store alone; the service receives finished games through SubmitGame(), which
// needs the game id and the record.
void OnlineScoreStore::Submit(std::string_view path, ScoreEntry entry, Submitted done) {
    local_->Submit(path, std::move(entry), std::move(done));
}

void OnlineScoreStore::Fetch(std::string_view path, std::size_t limit, Fetched done) {
    local_->Fetch(path, limit, std::move(done));
}

void OnlineScoreStore::FetchBoard(std::string_view path, BoardSpan span, std::size_t limit,
                                  BoardFetched done) {
    const std::int32_t mode = modeOfPath(path);
    if (!OnlineRankings() || mode < 0) {
        local_->FetchBoard(path, span, limit, std::move(done));
        return;
    }
    // The board is public: no credential, so a player the service does not know yet sees it.
    const std::string target =
        "/v1/boards/" + std::string(modes::find(mode)->key) + "?span=" + spanName(span);
    // The lambda is mutable because both outcomes move done out of it: into the call with the
    // service's rows, or into the local fetch.
    request("GET", target, "", false,
            [this, path = std::string(path), span, limit,
             done = std::move(done)](const HttpResponse& response) mutable {
                const json body = parsed(response);
                if (response.ok() && body.contains("entries") && body["entries"].is_array()) {
                    Board board{true, true, {}};
                    for (const json& row : body["entries"]) {
                        // The request sends no limit, so it is applied here. A row that is not an
                        // object ends the list, and the rows before it are kept.
                        if (board.rows.size() >= limit || !row.is_object()) {
                            break;
                        }
                        ScoreEntry entry;
                        // Names from the service get the same cleaning as local ones, so control
                        // and direction characters cannot disturb a row. A missing date reads as
                        // null and gives time 0.
                        entry.nickname = CleanNickname(textField(row, "nickname"));
                        entry.score = intField(row, "score");
                        entry.time = secondsOf(row.value("date", json()));
                        board.rows.push_back(std::move(entry));
                    }
                    if (done) {
                        done(std::move(board));
                    }
                    return;
                }
                // The service could not be asked: the player's own list, marked as such.
                local_->FetchBoard(path, span, limit, std::move(done));
            });
}

void OnlineScoreStore::request(std::string method, std::string path, std::string body,
                               bool withCredential, Answer answer) {
    engine::net::HttpRequest out;
    out.method = std::move(method);
    out.url = baseUrl_ + path;
    out.timeout = kRequestTimeout;
    out.headers.emplace_back("Accept", "application/json");
    if (!body.empty()) {
        out.headers.emplace_back("Content-Type", "application/json");
    }
    // The credential goes only to the service that gave it.
    if (withCredential && Registered()) {
        out.headers.emplace_back("Authorization",
                                 "Bearer " + GuardedPrefs::GetString(kPlayerKey, "") + "." +
                                     GuardedPrefs::GetString(kSecretKey, ""));
    }
    out.body = std::move(body);
    // Here the answer runs before request() returns. Callers therefore set flags such as sending_,
    // registering_ and issuing_ before they call, or the handler's reset would be overwritten.
    if (!Configured() || !http_) {
        HttpResponse none;
        none.error = "no score service";
        answer(none);
        return;
    }
    http_->send(std::move(out), [this, answer = std::move(answer)](HttpResponse response) {
        // Comes before the handler, because a handler may call SendQueued(), which depends on the
        // retry time that noteAnswer() can clear.
        noteAnswer(response);
        answer(response);
    });
}

void OnlineScoreStore::noteAnswer(const HttpResponse& response) {
    // A 503 counts as out of reach although something answered; other error statuses count as
    // reached. Only a change of state is logged and notified, so a run of failures makes one log
    // line.
    const bool reached = response.answered() && response.status != 503;
    if (reached != reachable_) {
        reachable_ = reached;
        if (reached) {
            // The service is back: what waits goes now, not after the rest of a long wait.
            retryAt_ = Clock::time_point{};
            backoff_ = kFirstRetry;
        }
        engine::logInfo(reached
                            ? "the score service answers again"
                            : "the score service cannot be reached: " + describeFailure(response));
        changed_.notify();
    }
}

// Runs done at once when registered, otherwise after the registration. Calls made while a request
// is under way add their callback to registered_ and share its outcome, so that one player is not
// created twice.
void OnlineScoreStore::ensureRegistered(std::function<void(bool)> done) {
    if (Registered()) {
        if (done) {
            done(true);
        }
        return;
    }
    if (done) {
        registered_.push_back(std::move(done));
    }
    if (registering_) {
        return;
    }
    registering_ = true;
    json body = json::object();
    const std::string nickname = CleanNickname(GuardedPrefs::GetString(kNicknameKey, ""));
    if (!nickname.empty()) {
        body["nickname"] = nickname;
    }
    request("POST", "/v1/players", dump(body), false, [this](const HttpResponse& response) {
        registering_ = false;
        const json answer = parsed(response);
        // Success needs both halves of the credential, since Registered() tests both; a 201
        // lacking one is treated as a failure and stores nothing.
        const bool ok = response.status == 201 && !textField(answer, "player_id").empty() &&
                        !textField(answer, "secret").empty();
        if (ok) {
            GuardedPrefs::SetString(kPlayerKey, textField(answer, "player_id"));
            GuardedPrefs::SetString(kSecretKey, textField(answer, "secret"));
            // Keeps the name the service answered with, which can differ from the one sent.
            GuardedPrefs::SetString(kNicknameKey, textField(answer, "nickname"));
            GuardedPrefs::Save();
            engine::logInfo("registered with the score service");
            changed_.notify();
        } else {
            engine::logWarning("could not register with the score service: " +
                               describeFailure(response));
        }
        // The list is moved out before the calls, because a callback may call ensureRegistered()
        // again and append to it while the loop runs.
        auto callbacks = std::move(registered_);
        registered_.clear();
        for (auto& callback : callbacks) {
            callback(ok);
        }
        if (ok) {
            PrepareIssuedGames();
            // A callback left by SendQueued() may already have started a submission; sending_ then
            // makes this second call return without effect.
            SendQueued();
        } else {
            failWaiting();
        }
    });
}

void OnlineScoreStore::SetOptedIn(bool on, std::string_view nickname,
                                  std::function<void(bool)> done) {
    if (on && !ownService()) {
        // What is stored belongs to another service (the address changed): the player opts in
        // to this one afresh, and nothing of the other goes to it.
        forgetPlayer();
        GuardedPrefs::SetString(kServiceKey, baseUrl_);
    }
    // Has to follow forgetPlayer(), which sets the opt-in to 0.
    GuardedPrefs::SetInt(kOptInKey, on ? 1 : 0);
    GuardedPrefs::Save();
    changed_.notify();
    // Opting out keeps the credential and the queue, so opting in again with the same service goes
    // on as the same player. Erasing them is left to DeleteOnlineData().
    if (!on) {
        if (done) {
            done(false);
        }
        return;
    }
    if (!Registered()) {
        // The name the player goes by locally, until they choose another.
        GuardedPrefs::SetString(kNicknameKey, CleanNickname(nickname));
    }
    ensureRegistered(std::move(done));
}

void OnlineScoreStore::ChangeNickname(std::string_view nickname,
                                      std::function<void(NicknameChange)> done) {
    // Copied because the view may be gone when the registration answers. The text goes out
    // uncleaned: the service decides, and its answer is the name that gets stored.
    const std::string wanted(nickname);
    ensureRegistered([this, wanted, done = std::move(done)](bool registered) mutable {
        if (!registered) {
            if (done) {
                done(NicknameChange::Unreachable);
            }
            return;
        }
        request("PUT", "/v1/players/me/nickname", dump(json{{"nickname", wanted}}), true,
                [this, done = std::move(done)](const HttpResponse& response) {
                    const json answer = parsed(response);
                    NicknameChange result = NicknameChange::Unreachable;
                    if (response.ok() && hasText(answer, "nickname")) {
                        GuardedPrefs::SetString(kNicknameKey, textField(answer, "nickname"));
                        GuardedPrefs::Save();
                        result = NicknameChange::Changed;
                        changed_.notify();
                    } else if (response.status == 400) {
                        result = NicknameChange::Refused;
                    }
                    if (done) {
                        done(result);
                    }
                });
    });
}

// Drops everything tied to the credential and turns the opt-in off; the local scores stay. The
// waiting callbacks run after the state is cleared, so they find no player. Flags of requests
// still in flight are left to their own answers.
void OnlineScoreStore::forgetPlayer() {
    GuardedPrefs::DeleteKey(kPlayerKey);
    GuardedPrefs::DeleteKey(kSecretKey);
    GuardedPrefs::DeleteKey(kNicknameKey);
    queue_.clear();
    issued_.clear();
    inPlay_.clear();
    saveQueue();
    saveIssued();
    saveInPlay();
    GuardedPrefs::SetInt(kOptInKey, 0);
    GuardedPrefs::Save();
    failWaiting();
    changed_.notify();
}

void OnlineScoreStore::DeleteOnlineData(std::function<void(bool)> done) {
    // Without a registration there is nothing to ask the service to delete, so clearing the stored
    // state is enough and counts as success.
    if (!Registered()) {
        forgetPlayer();
        if (done) {
            done(true);
        }
        return;
    }
    request("DELETE", "/v1/players/me", "", true,
            [this, done = std::move(done)](const HttpResponse& response) {
                // 401: the service no longer knows the credential, so nothing of it is left.
                const bool gone = response.ok() || response.status == 401;
                // The credential is erased only once the service has settled the matter. If it
                // went earlier, a failed deletion could not be asked for again.
                if (gone) {
                    forgetPlayer();
                } else {
                    engine::logWarning("the online data could not be deleted: " +
                                       describeFailure(response));
                }
                if (done) {
                    done(gone);
                }
            });
}

bool OnlineScoreStore::HasIssuedGame(std::int32_t mode) const {
    return std::any_of(issued_.begin(), issued_.end(),
                       [mode](const IssuedGame& game) { return game.mode == mode; });
}

// Hands out the prepared game of a mode and removes it from the saved list, so the same id and
// seed are not given to two games. A replacement is requested in either case; when none was ready
// the caller gets nullopt without waiting.
std::optional<IssuedGame> OnlineScoreStore::TakeIssuedGame(std::int32_t mode) {
    if (!OnlineRankings() || !Registered()) {
        return std::nullopt;
    }
    auto found = std::find_if(issued_.begin(), issued_.end(),
                              [mode](const IssuedGame& game) { return game.mode == mode; });
    std::optional<IssuedGame> taken;
    if (found != issued_.end()) {
        taken = std::move(*found);
        issued_.erase(found);
        saveIssued();
        changed_.notify();
    }
    PrepareIssuedGames();
    return taken;
}

void OnlineScoreStore::PrepareIssuedGames() {
    if (!OnlineRankings()) {
        return;
    }
    if (!Registered()) {
        // No callback is needed: a successful registration calls PrepareIssuedGames() again
        // itself.
        ensureRegistered({});
        return;
    }
    for (const modes::ModeInfo& row : modes::all()) {
        const std::int32_t mode = row.number;
        // One bit for each mode marks its request as under way; mode 2 uses the value 4. The mask
        // keeps the shift below 64, beyond which it would be undefined.
        const std::uint64_t bit = std::uint64_t{1} << (mode & 63);
        if (HasIssuedGame(mode) || (issuing_ & bit) != 0) {
            continue;
        }
        issuing_ |= bit;
        const json body{{"mode", row.key}};
        request("POST", "/v1/games", dump(body), true,
                [this, mode, bit](const HttpResponse& response) {
                    // Cleared before the answer is examined, so that after a failure a later call
                    // can ask for this mode again.
                    issuing_ &= ~bit;
                    const json answer = parsed(response);
                    if (response.status == 401) {
                        forgetPlayer();
                        return;
                    }
                    const std::optional<std::uint64_t> seed = seedField(answer, "seed");
                    // The answer must carry an id and a seed and name the mode that was asked for.
                    // It is also dropped when a game for the mode is already there, which keeps at
                    // most one ready.
                    if (response.status != 201 || textField(answer, "game_id").empty() || !seed ||
                        modeOfName(textField(answer, "mode")) != mode || HasIssuedGame(mode)) {
                        return;
                    }
                    issued_.push_back({textField(answer, "game_id"), mode, *seed});
                    saveIssued();
                    changed_.notify();
                });
    }
}

// Hashes the bytes with 64-bit FNV-1a, so a game id gives the same number in any run. The cast to
// unsigned char keeps bytes above 127 independent of whether char is signed, and the
// multiplication wraps by design.
std::uint64_t OnlineScoreStore::RecordIdOf(std::string_view gameId) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : gameId) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void OnlineScoreStore::StartedRankedGame(std::uint64_t recordId, const IssuedGame& game) {
    inPlay_.push_back({recordId, game});
    // The oldest entry makes room; TakeRankedGame() then finds nothing for that record and returns
    // nullopt.
    if (inPlay_.size() > kMaxRankedInPlay) {
        inPlay_.erase(inPlay_.begin());
    }
    saveInPlay();
}

// Finding a game also removes it, so one record claims its issued game once; a second call with
// the same id gets nullopt.
std::optional<IssuedGame> OnlineScoreStore::TakeRankedGame(std::uint64_t recordId) {
    auto found = std::find_if(inPlay_.begin(), inPlay_.end(),
                              [recordId](const auto& entry) { return entry.first == recordId; });
    if (found == inPlay_.end()) {
        return std::nullopt;
    }
    IssuedGame game = std::move(found->second);
    inPlay_.erase(found);
    saveInPlay();
    return game;
}

void OnlineScoreStore::saveInPlay() {
    json items = json::array();
    for (const auto& [id, game] : inPlay_) {
        items.push_back({{"record_id", id}, {"game_id", game.gameId}, {"mode", game.mode}});
    }
    GuardedPrefs::SetString(kInPlayKey, dump(items));
}

void OnlineScoreStore::saveIssued() {
    json items = json::array();
    for (const IssuedGame& game : issued_) {
        items.push_back({{"game_id", game.gameId}, {"mode", game.mode}, {"seed", game.seed}});
    }
    GuardedPrefs::SetString(kIssuedKey, dump(items));
}

// Only sets the value; the callers follow it with GuardedPrefs::Save().
void OnlineScoreStore::saveQueue() {
    json items = json::array();
    for (const PendingSubmission& game : queue_) {
        items.push_back({{"game_id", game.gameId},
                         {"mode", game.mode},
                         {"score", game.score},
                         {"record", game.record}});
    }
    GuardedPrefs::SetString(kQueueKey, dump(items));
}

// Blocks the calling thread until something is in the queue, no request is left or the time is up,
// one second beyond the request timeout. It does not run the queue; that stays with the caller.
void OnlineScoreStore::AwaitAnswer(const engine::MainQueue& queue) const {
    const auto end = Clock::now() + kRequestTimeout + std::chrono::seconds(1);
    while (RequestsInFlight() > 0 && queue.empty() && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

std::size_t OnlineScoreStore::QueuedSubmissions() const {
    return queue_.size();
}

void OnlineScoreStore::SubmitGame(PendingSubmission game,
                                  std::function<void(std::optional<SubmissionPlace>)> placed) {
    // Registered before anything is sent, because SendQueued() can call the waiters within this
    // same call. The id is copied here, ahead of the move of game into the queue.
    if (placed) {
        waiting_.emplace_back(game.gameId, std::move(placed));
    }
    queue_.push_back(std::move(game));
    if (queue_.size() > kMaxQueued) {
        engine::logWarning(
            "too many finished games wait for the score service; the oldest is "
            "dropped");
        queue_.erase(queue_.begin());
    }
    saveQueue();
    // Stored at once: a quit right after the game loses nothing.
    GuardedPrefs::Save();
    changed_.notify();
    // A new game tries at once, whatever the wait after an earlier failure.
    retryAt_ = Clock::time_point{};
    // When a submission is already under way this returns at once, and the new game follows after
    // the ones before it have been settled.
    SendQueued();
}

void OnlineScoreStore::failWaiting() {
    // Taken out of the member first: a callback may submit another game, which would add to
    // waiting_ during the loop.
    auto waiting = std::move(waiting_);
    waiting_.clear();
    for (auto& [id, placed] : waiting) {
        placed(std::nullopt);
    }
}

std::chrono::milliseconds OnlineScoreStore::RetryWait() const {
    const auto now = Clock::now();
    // Rounded up, so 0.3 ms left gives 1 ms and not 0; a caller that waits this long does not come
    // too early. The default time point lies in the past and gives 0.
    return retryAt_ > now ? std::chrono::ceil<std::chrono::milliseconds>(retryAt_ - now)
                          : std::chrono::milliseconds(0);
}

void OnlineScoreStore::SendQueued() {
    // One submission at a time, from the front of the queue; the answer's handler starts the next
    // one.
    if (sending_) {
        return;
    }
    if (queue_.empty() || !OnlineRankings() || RetryWait().count() > 0) {
        // Whoever waits hears now that their game stays queued.
        failWaiting();
        return;
    }
    if (!Registered()) {
        ensureRegistered([this](bool ok) {
            if (ok) {
                SendQueued();
            }
        });
        return;
    }
    sending_ = true;
    const PendingSubmission& game = queue_.front();
    const json body{{"game_id", game.gameId}, {"score", game.score}, {"record", game.record}};
    request(
        "POST", "/v1/submissions", dump(body), true,
        [this, id = game.gameId](const HttpResponse& response) {
            sending_ = false;
            const json answer = parsed(response);
            std::optional<SubmissionPlace> place;
            bool settled = true;  // the service decided about this game: it leaves the queue
            // Refusals such as 400 or 404 settle the game as well, since sending the same record
            // again would not help. No answer, 429 and 5xx leave it in the queue for later.
            if (response.ok() && textField(answer, "status") == "accepted") {
                const json where = answer.is_object() && answer.contains("place") ? answer["place"]
                                                                                  : json::object();
                // Ranks that are missing read as 0, also when place is not an object.
                place = SubmissionPlace{intField(where, "all"), intField(where, "week"),
                                        intField(where, "today")};
            } else if (response.status == 401) {
                forgetPlayer();
                // forgetPlayer() has emptied the queue and told the waiters, this game's included,
                // so nothing is left to do here.
                return;
            } else if (!response.answered() || response.status == 429 || response.status >= 500) {
                settled = false;
            } else {
                engine::logWarning("the score service refused a finished game: " +
                                   describeFailure(response));
            }
            if (settled) {
                // Searched by id instead of taking the front: SubmitGame() may have dropped the
                // oldest entry while this request was under way.
                auto found =
                    std::find_if(queue_.begin(), queue_.end(),
                                 [&id](const PendingSubmission& g) { return g.gameId == id; });
                if (found != queue_.end()) {
                    queue_.erase(found);
                }
                saveQueue();
                GuardedPrefs::Save();
                backoff_ = kFirstRetry;
                retryAt_ = Clock::time_point{};
            } else {
                const auto hinted = std::chrono::milliseconds(
                    1000 * static_cast<std::int64_t>(std::max(response.retryAfterSeconds, 0)));
                // The longer of the two waits applies. With a backoff of 4 s and a hint of 30 s
                // the next try comes after 30 s, and the backoff grows to 8 s unless kLongestRetry
                // is lower; the hint itself is not capped.
                retryAt_ = Clock::now() + std::max(backoff_, hinted);
                backoff_ = std::min(backoff_ * 2, kLongestRetry);
            }
            // Whoever waits for this game hears once, whether it was placed or stays queued.
            auto waiter = std::find_if(waiting_.begin(), waiting_.end(),
                                       [&id](const auto& w) { return w.first == id; });
            if (waiter != waiting_.end()) {
                // Moved out and erased before the call, because the callback may change waiting_
                // by submitting another game.
                auto placed = std::move(waiter->second);
                waiting_.erase(waiter);
                placed(place);
            }
            if (!settled) {
                // Nothing more is sent until the wait is over, so those waiting for later games
                // are told now that theirs stay queued too.
                failWaiting();
            }
            changed_.notify();
            if (settled && !queue_.empty()) {
                SendQueued();
            }
        });
}
