/*
 * Ties sign-in to a stored flag and to one static authorized state, which gates the user's
 * identifier, name and achievements. Signin clears that state and asks the current platform;
 * SigninCallback sets it and, on success, has the high scores reported. The start-up task
 * registers the instance before it considers signing in by itself.
 */
#include "services/google_play_game_services.hpp"

#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "flow/high_score_holder.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/game_services_platform.hpp"

bool GooglePlayGameServices::authorized = false;
engine::Handle<GooglePlayGameServices> GooglePlayGameServices::instance;

namespace {
constexpr const char* kSignin = "signin";
}

GooglePlayGameServices& GooglePlayGameServices::Instance() {
    return single_instance::requireLive(instance, instance_messages::GooglePlayGameServices);
}

void GooglePlayGameServices::start() {
    startTask(StartupTask(this));
}

engine::Task GooglePlayGameServices::StartupTask(engine::Handle<GooglePlayGameServices> services) {
    co_await engine::nextFrame();
    // The component may be destroyed during the wait, so the handle is tested again after each
    // one.
    if (!services) {
        co_return;
    }
    instance = services.get();
    if (GuardedPrefs::GetInt(kSignin, 0) == 0) {
        co_return;
    }
    co_await engine::nextFrame();
    if (GooglePlayGameServices* s = services.get()) {
        s->Signin();
    }
}

void GooglePlayGameServices::Signin() {
    // Must precede Authenticate: a provider may answer inside that call, and clearing afterwards
    // would wipe out its result.
    authorized = false;
    // Stored before the outcome is known, so a failed attempt also leads to a sign-in at the next
    // start.
    GuardedPrefs::SetInt(kSignin, 1);
    // The callback is static and holds no pointer to this component, so a late answer can arrive
    // after it is gone.
    GameServicesPlatform::Current().Authenticate(&GooglePlayGameServices::SigninCallback);
}

void GooglePlayGameServices::SigninCallback(bool success) {
    authorized = success;
    if (success) {
        HighScoreHolder::Instance().ReportAllScores();
    }
}

std::string GooglePlayGameServices::GetUID() const {
    return authorized ? GameServicesPlatform::Current().UserId() : std::string();
}

std::string GooglePlayGameServices::GetNickName() const {
    return authorized ? GameServicesPlatform::Current().UserName() : std::string();
}

// While signed out this only starts a sign-in; the achievements need another call once it has
// succeeded.
void GooglePlayGameServices::ShowAchievementsUI() {
    if (authorized) {
        GameServicesPlatform::Current().ShowAchievements();
    } else {
        Signin();
    }
}

void GooglePlayGameServices::ShowLeaderboardUI() {
    ShowLeaderboardUI(0);
}

void GooglePlayGameServices::ShowLeaderboardUI(std::int32_t level) {
    GameServicesPlatform::Current().ShowLeaderboard(level);
}
