#include "services/game_services_platform.hpp"

#include <cstdlib>

namespace {

std::unique_ptr<GameServicesPlatform>& selected() {
    static std::unique_ptr<GameServicesPlatform> platform;
    return platform;
}

}  // namespace

GameServicesPlatform& GameServicesPlatform::Current() {
    auto& platform = selected();
    if (!platform) {
        platform = std::make_unique<LocalGameServices>();
    }
    return *platform;
}

void GameServicesPlatform::Select(std::unique_ptr<GameServicesPlatform> platform) {
    selected() = std::move(platform);
}

LocalGameServices::LocalGameServices(Mode mode) : mode_(mode) {}

void LocalGameServices::Authenticate(AuthCallback callback) {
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

std::string LocalGameServices::LocalUserName() {
    for (const char* variable : {"USER", "LOGNAME"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr) {
            continue;
        }
        std::string name;
        for (const char* c = value; *c != '\0' && name.size() < 64; ++c) {
            const auto byte = static_cast<unsigned char>(*c);
            // Printable ASCII and UTF-8 bytes; control characters are dropped.
            if (byte >= 0x20 && byte != 0x7f) {
                name.push_back(*c);
            }
        }
        if (!name.empty()) {
            return name;
        }
    }
    return "player";
}
