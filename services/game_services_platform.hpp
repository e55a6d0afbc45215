#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The platform's game-services interface: authenticates the local user and opens the
// achievements and leaderboard screens. GooglePlayGameServices talks to whichever provider is
// selected.
class GameServicesPlatform {
  public:
    using AuthCallback = std::function<void(bool)>;

    virtual ~GameServicesPlatform() = default;
    // Starts authenticating; `callback` receives the result when the attempt completes.
    virtual void Authenticate(AuthCallback callback) = 0;
    virtual std::string UserId() const = 0;
    virtual std::string UserName() const = 0;
    virtual void ShowAchievements() = 0;
    // Opens the leaderboard screen on the table of `mode` (a GameMode value).
    virtual void ShowLeaderboard(std::int32_t mode) { (void)mode; }

    // The selected provider (a LocalGameServices until another is selected).
    static GameServicesPlatform& Current();
    // Selects a provider; nullptr goes back to a fresh LocalGameServices.
    static void Select(std::unique_ptr<GameServicesPlatform> platform);
};

// The desktop's provider: the player is the local user of the machine. Sign-in completes at once
// with success, or with failure when told to fail; in Deferred mode each attempt waits until
// CompletePending is called, as a real platform answers later. Its leaderboard screen is the
// game's own, opened through the function the scene installs (SetLeaderboardScreen).
class LocalGameServices : public GameServicesPlatform {
  public:
    enum class Mode { Succeed, Fail, Deferred };

    explicit LocalGameServices(Mode mode = Mode::Succeed);

    void Authenticate(AuthCallback callback) override;
    std::string UserId() const override;
    std::string UserName() const override;
    void ShowAchievements() override { ++achievementsShown; }
    void ShowLeaderboard(std::int32_t mode) override;

    void SetMode(Mode mode) { mode_ = mode; }
    // Deferred mode: answers the oldest waiting attempt; false when none waits.
    bool CompletePending(bool success);
    std::size_t PendingCount() const { return pending_.size(); }

    int authenticateCalls = 0;
    int achievementsShown = 0;
    int leaderboardsShown = 0;

    // What opens the game's leaderboard screen on a mode; empty shows nothing. Kept for every
    // provider instance, as the scene sets it once.
    static void SetLeaderboardScreen(std::function<void(std::int32_t)> open);

    // The local user's name: the account's name from the user database, else $USER, then
    // $LOGNAME, else "player"; cleaned as every nickname is (CleanNickname).
    static std::string LocalUserName();
    // The first of `candidates` that is a usable nickname once cleaned, else "player".
    static std::string PickUserName(std::initializer_list<const char*> candidates);

  private:
    Mode mode_;
    std::vector<AuthCallback> pending_;
};
