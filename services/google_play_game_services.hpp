#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

// Signs the player in to the game services, remembers under "signin" that an attempt was made,
// knows whether this run is signed in (Authorized) and hands out the user's identifier and name.
// Its start step launches a task that registers the instance one frame later and, when an earlier
// run attempted a sign-in, signs in one more frame later (so such runs make two attempts at
// start-up, the second at the end of the fade to the menu).
class GooglePlayGameServices : public engine::Component {
  public:
    // The registered wrapper; UnassignedInstanceError when none is live.
    static GooglePlayGameServices& Instance();
    // The registered wrapper, or nullptr before its start-up task registered it.
    static GooglePlayGameServices* Registered() { return instance.get(); }
    static bool Authorized() { return authorized; }
    // Tests only: not signed in, as at process start.
    static void resetForTests() { authorized = false; }

    void Signin();
    // Empty while not signed in.
    std::string GetUID() const;
    std::string GetNickName() const;
    void ShowAchievementsUI();
    // Opens the platform's leaderboard screen on the table of mode `level` (the first mode
    // without one).
    void ShowLeaderboardUI();
    void ShowLeaderboardUI(std::int32_t level);

    static engine::Task StartupTask(engine::Handle<GooglePlayGameServices> services);

  protected:
    void start() override;

  private:
    static void SigninCallback(bool success);

    static bool authorized;
    static engine::Handle<GooglePlayGameServices> instance;
};
