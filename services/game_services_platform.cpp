/*
 * Gives access to the selected game-services provider and implements the local one, which answers
 * sign-ins from its mode and names the player after the machine's account. Authenticate either
 * calls back before returning or queues the callback, and CompletePending then answers the queue
 * in order of arrival. The leaderboard opener lives outside the provider objects, so selecting
 * another provider leaves it installed.
 */
#include "services/game_services_platform.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "common/instance_registry.hpp"
#include "services/nickname.hpp"
#include "services/selected_service.hpp"

namespace {

std::function<void(std::int32_t)>& leaderboardScreen() {
    static std::function<void(std::int32_t)> open;
    return open;
}

// The login name of the account running the game, from the user database.
std::string accountName() {
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the system states no limit, hence the fallback size.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when no entry matches and then leaves found null, so both are
    // tested.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_name != nullptr) {
        // The return value copies the name, which points into buffer and would dangle once this
        // function ends.
        return found->pw_name;
    }
    return {};
}

using Selected = SelectedService<GameServicesPlatform, LocalGameServices>;

// Going back to a fresh provider also drops the old one's counters and waiting sign-ins.
const single_instance::ResetHook freshPlatform{[] { Selected::select(nullptr); }};

}  // namespace

GameServicesPlatform& GameServicesPlatform::Current() {
    return Selected::current();
}

void GameServicesPlatform::Select(std::unique_ptr<GameServicesPlatform> platform) {
    Selected::select(std::move(platform));
}

LocalGameServices::LocalGameServices(Mode mode) : mode_(mode) {}

void LocalGameServices::Authenticate(AuthCallback callback) {
    // Counted before the callback test, so an attempt without a callback is counted but never
    // queued, even in Deferred mode.
    ++authenticateCalls;
    if (!callback) {
        return;
    }
    switch (mode_) {
        case Mode::Succeed:
            callback(true);
            break;
        case Mode::Fail:
            callback(false);
            break;
        case Mode::Deferred:
            pending_.push_back(std::move(callback));
            break;
    }
}

bool LocalGameServices::CompletePending(bool success) {
    if (pending_.empty()) {
        return false;
    }
    // Taken out of the queue before it is called, so a callback that authenticates again or
    // completes another attempt finds a consistent queue and is not answered twice.
    AuthCallback callback = std::move(pending_.front());
    pending_.erase(pending_.begin());
    callback(success);
    return true;
}

std::string LocalGameServices::UserId() const {
    return "local:" + LocalUserName();
}

std::string LocalGameServices::UserName() const {
    return LocalUserName();
}

void LocalGameServices::ShowLeaderboard(std::int32_t mode) {
    ++leaderboardsShown;
    if (const auto& open = leaderboardScreen()) {
        open(mode);
    }
}

void LocalGameServices::SetLeaderboardScreen(std::function<void(std::int32_t)> open) {
    leaderboardScreen() = std::move(open);
}

std::string LocalGameServices::LocalUserName() {
    const std::string account = accountName();
    // The account string needs a name of its own so that its pointer stays valid during the call.
    // Either getenv result may be null, which PickUserName skips.
    return PickUserName({account.c_str(), std::getenv("USER"), std::getenv("LOGNAME")});
}

std::string LocalGameServices::PickUserName(std::initializer_list<const char*> candidates) {
    for (const char* candidate : candidates) {
        if (candidate == nullptr) {
            continue;
        }
        std::string name = CleanNickname(candidate);
        if (!name.empty()) {
            return name;
        }
    }
    return "player";
}
