#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/http_client.hpp"
#include "engine/task.hpp"
#include "services/score_store.hpp"

// A ranked game the score service issued: the board's seed and the signed id the finished
// game's record is submitted under.
struct IssuedGame {
    std::string gameId;
    std::int32_t mode = 0;
    std::uint64_t seed = 0;
};

// A finished ranked game waiting to be submitted: the record (standard Base64) proves the score.
struct PendingSubmission {
    std::string gameId;
    std::int32_t mode = 0;
    std::int32_t score = 0;
    std::string record;
};

// Where an accepted game stands on the service's boards (1 for the best; 0 unknown).
struct SubmissionPlace {
    int all = 0;
    int week = 0;
    int today = 0;
};

// What a nickname change came to.
enum class NicknameChange { Changed, Refused, Unreachable };

// The rankings with the score service beside the player's own list. The local store keeps the
// player's own best games as before and answers whenever the service is not in use; once the
// player opted in (OptedIn) the game registers with the service, takes ranked games' seeds from
// it, submits finished games in the background and shows the service's boards.
//
// Everything runs on the main thread; requests go through the HTTP client and their answers
// come in later frames. Submissions wait in a queue kept in the preference store (so a quit
// loses none) and are sent oldest first whenever the service answers; one refused by the
// service is dropped, one that could not be delivered is sent again after a wait. The player's
// credential (an id and a secret) lives in the guarded preference store and is never logged.
class OnlineScoreStore final : public ScoreStore {
  public:
    // `baseUrl` is the service's address ("http://127.0.0.1:8080"); an empty one, or one that is
    // not plain http(s), leaves the service off (Configured() false).
    OnlineScoreStore(std::unique_ptr<ScoreStore> local,
                     std::unique_ptr<engine::net::HttpClient> http, std::string_view baseUrl);
    ~OnlineScoreStore() override;

    // The selected store when it is an online one, else nullptr.
    static OnlineScoreStore* Active();

    // The player's own list, as the local store keeps it.
    void Submit(std::string_view path, ScoreEntry entry, Submitted done) override;
    void Fetch(std::string_view path, std::size_t limit, Fetched done) override;
    // The service's board while online, else the local list (marked so).
    void FetchBoard(std::string_view path, BoardSpan span, std::size_t limit,
                    BoardFetched done) override;
    bool OnlineRankings() const override { return Configured() && OptedIn(); }
    bool SavePending() override { return local_->SavePending(); }

    // A usable address was given.
    bool Configured() const { return !baseUrl_.empty(); }
    const std::string& BaseUrl() const { return baseUrl_; }
    // The player asked for online rankings (stored).
    bool OptedIn() const;
    // The service gave this player a credential.
    bool Registered() const;
    // The last exchange with the service got an answer (false after a failed one, until the
    // next answer).
    bool Reachable() const { return reachable_; }
    bool Online() const { return OnlineRankings() && Registered() && reachable_; }
    // The nickname the service shows for the player (empty until registered).
    std::string Nickname() const;

    // Opting in registers the player when they are not yet (with `nickname`, cleaned); `done`
    // gets whether the service now knows the player. Opting out keeps the credential, so
    // opting in again is the same player; their rows stay on the boards until deleted.
    void SetOptedIn(bool on, std::string_view nickname, std::function<void(bool)> done = {});
    // Asks the service to show `nickname` (trimmed and checked there).
    void ChangeNickname(std::string_view nickname, std::function<void(NicknameChange)> done);
    // Deletes the player on the service with all their rows, then forgets the credential, the
    // issued games and the queue; `done` gets whether the service confirmed it.
    void DeleteOnlineData(std::function<void(bool)> done);

    // An issued game of `mode` kept for the next ranked game, taken out of the store (a fresh
    // one is asked for at once); none while the service is off or none is at hand.
    std::optional<IssuedGame> TakeIssuedGame(std::int32_t mode);
    // Asks for an issued game for every mode without one (nothing when off or one is under way).
    void PrepareIssuedGames();
    bool HasIssuedGame(std::int32_t mode) const;

    // The id a game's record carries for an issued game: FNV-1a (64 bits) of the service's game
    // id, so the record names the issued game it plays.
    static std::uint64_t RecordIdOf(std::string_view gameId);
    // The game whose record carries `recordId` plays `game`: kept (stored, since a saved game may
    // end in a later run) until it is submitted.
    void StartedRankedGame(std::uint64_t recordId, const IssuedGame& game);
    // The issued game the record `recordId` plays, taken out: a game is submitted once.
    std::optional<IssuedGame> TakeRankedGame(std::uint64_t recordId);
    // The most ranked games kept waiting for their end (the oldest goes past it).
    static constexpr std::size_t kMaxRankedInPlay = 8;

    // Queues a finished ranked game and sends the queue; `placed` receives the service's answer
    // about this game: its places when accepted, nothing when it was refused or could not be
    // sent now (it then stays queued).
    void SubmitGame(PendingSubmission game,
                    std::function<void(std::optional<SubmissionPlace>)> placed = {});
    std::size_t QueuedSubmissions() const;
    // Sends the oldest queued submission unless one is under way or the retry wait is not over.
    void SendQueued();
    // How long until SendQueued may send again (zero when it may now).
    std::chrono::milliseconds RetryWait() const;
    // Requests sent and not answered yet.
    std::size_t RequestsInFlight() const { return http_ ? http_->inFlight() : 0; }
    // Offscreen runs: waits (at most a request's time limit and a second) until an answer of a
    // request under way is there for the next frame, or none is under way.
    void AwaitAnswer(const engine::MainQueue& queue) const;
    // Raised whenever the service's state, the queue or the issued games change.
    engine::TaskSignal& changed() { return changed_; }

    // How long a request may take, and the waits before a queued submission is sent again.
    static constexpr std::chrono::milliseconds kRequestTimeout{10'000};
    static constexpr std::chrono::milliseconds kFirstRetry{5'000};
    static constexpr std::chrono::milliseconds kLongestRetry{300'000};
    // The most finished games kept waiting; the oldest goes past it.
    static constexpr std::size_t kMaxQueued = 50;

    // The stored keys (guarded preference store).
    static constexpr const char* kOptInKey = "OnlineRanking";
    static constexpr const char* kPlayerKey = "OnlinePlayer";
    static constexpr const char* kSecretKey = "OnlineSecret";
    static constexpr const char* kNicknameKey = "OnlineNickname";
    static constexpr const char* kQueueKey = "OnlineQueue";
    static constexpr const char* kIssuedKey = "OnlineIssuedGames";
    static constexpr const char* kInPlayKey = "OnlineRankedGames";
    // The service the opt-in, the credential, the queue and the issued games belong to: with
    // another address none of them is used (nor sent to it).
    static constexpr const char* kServiceKey = "OnlineService";

    // The service's address for this run: `given` (the command line; stored for later runs, an
    // empty one forgets the stored address), else the stored one, else `builtIn` (the build's
    // default, empty unless the build chose one).
    static std::string ChooseUrl(const std::optional<std::string>& given, std::string_view builtIn);
    static constexpr const char* kUrlKey = "ScoresUrl";

    // Puts an online store in front of the selected (local) one, talking to `baseUrl` through
    // `http`; nothing when the address is empty or unusable.
    static void Install(std::string_view baseUrl, std::unique_ptr<engine::net::HttpClient> http);
    // Goes back to the local store alone: requests under way are dropped (the queue is stored).
    static void Uninstall();

    // The address as used: trailing slashes dropped; empty for anything but http:// or
    // https:// followed by a host, or for one with spaces or control characters.
    static std::string UsableUrl(std::string_view url);

  private:
    struct Queue;
    using Answer = std::function<void(const engine::net::HttpResponse&)>;
    void request(std::string method, std::string path, std::string body, bool withCredential,
                 Answer answer);
    void ensureRegistered(std::function<void(bool)> done);
    void noteAnswer(const engine::net::HttpResponse& response);
    void saveQueue();
    void saveIssued();
    void saveInPlay();
    void forgetPlayer();
    bool ownService() const;
    void failWaiting();

    std::unique_ptr<ScoreStore> local_;
    std::string baseUrl_;
    bool reachable_ = true;
    bool registering_ = false;
    std::vector<std::function<void(bool)>> registered_;
    std::vector<PendingSubmission> queue_;
    std::vector<std::pair<std::string, std::function<void(std::optional<SubmissionPlace>)>>>
        waiting_;
    bool sending_ = false;
    std::chrono::steady_clock::time_point retryAt_{};
    std::chrono::milliseconds backoff_ = kFirstRetry;
    std::vector<IssuedGame> issued_;
    std::vector<std::pair<std::uint64_t, IssuedGame>> inPlay_;
    std::uint64_t issuing_ = 0;  // bit per mode number with a request under way
    engine::TaskSignal changed_;
    // Last, so it goes first: no answer arrives for a store that is gone.
    std::unique_ptr<engine::net::HttpClient> http_;
};
