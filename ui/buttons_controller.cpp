#include "ui/buttons_controller.hpp"

#include "common/instance_messages.hpp"
#include "common/mode_keys.hpp"
#include "common/single_instance.hpp"
#include "engine/application.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/google_play_game_services.hpp"

engine::Handle<ButtonsController> ButtonsController::instance;

ButtonsController& ButtonsController::Instance() {
    return single_instance::requireLive(instance, instance_messages::ButtonsController);
}

void ButtonsController::awake() {
    instance = this;
    engine::Application::setTargetFrameRate(kTargetFrameRate);
    engine::Application::setScreenSleepAllowed(false);
}

void ButtonsController::exitApplication() {
    engine::Application::quit();
}

void ButtonsController::openUrl(std::string_view URL) {
    engine::Application::openUrl(URL);
}

void ButtonsController::doOpenAppRate() {
    engine::Application::openUrl(store_url_);
}

void ButtonsController::ShowLeaderboards() {
    if (!GooglePlayGameServices::Authorized()) {
        GooglePlayGameServices::Instance().Signin();
        return;
    }
    const std::int32_t level = GuardedPrefs::GetInt(mode_keys::kCurrentMode, 0);
    GooglePlayGameServices::Instance().ShowLeaderboardUI(level);
}
