/*
 * Carries out button presses that hand over to something outside the game's own screens, where the
 * result may come back later through a callback. Such callbacks keep their own copy of the text or
 * a handle to the controller, so they do not depend on the caller still being there. Opening an
 * address and continuing by advertisement both end, on failure, in a one-button notice shown
 * through the dialog manager. awake must have run before Instance can return the controller.
 */
#include "ui/buttons_controller.hpp"

#include "common/dialog_data.hpp"
#include "common/instance_messages.hpp"
#include "common/mode_keys.hpp"
#include "common/modes.hpp"
#include "common/single_instance.hpp"
#include "common/texts.hpp"
#include "engine/application.hpp"
#include "engine/log.hpp"
#include "flow/game_mode_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/ad_rewarded_video.hpp"
#include "services/google_play_game_services.hpp"
#include "ui/confirm_window.hpp"
#include "ui/dialog_window_manager.hpp"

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

namespace {

// Opens the address; when no program of the desktop can, a notice says so and names it.
void openOrTell(std::string_view address) {
    // The callback keeps its own std::string because the view may point at text that is gone by
    // the time a failure is reported.
    engine::Application::openUrl(address, [shown = std::string(address)] {
        DialogData notice;
        notice.type_ = DialogType::ok;
        notice.notice_ = std::string(texts::get(TextKey::NoWebOpener)) + "\n" + shown;
        notice.ok_ = texts::get(TextKey::Ok);
        // With no live dialog manager the notice is dropped and nothing else happens.
        if (DialogWindowManager* dialogs = DialogWindowManager::Instance.get()) {
            dialogs->ShowDialog(notice, ConfirmWindow::NoAnswer());
        }
    });
}

}  // namespace

void ButtonsController::openUrl(std::string_view URL) {
    openOrTell(URL);
}

void ButtonsController::doOpenAppRate() {
    openOrTell(store_url_);
}

void ButtonsController::ShowLeaderboards() {
    if (!GooglePlayGameServices::Authorized()) {
        GooglePlayGameServices::Instance().Signin();
        return;
    }
    const std::int32_t level = GuardedPrefs::GetInt(mode_keys::kCurrentMode, modes::kDefaultMode);
    GooglePlayGameServices::Instance().ShowLeaderboardUI(level);
}

void ButtonsController::ContinueGame() {
    // The callback holds a handle instead of a bare this: if the controller is gone when the
    // advertisement ends, get() gives null and the outcome is ignored.
    const engine::Handle<ButtonsController> self(this);
    ADRewardedVideo& rewarded = ADRewardedVideo::Instance();
    // Set before Show, so an outcome reported during that call already finds its receiver.
    rewarded.Callback = [self](bool success) {
        if (ButtonsController* controller = self.get()) {
            controller->ADRewardCallback(success);
        }
    };
    rewarded.Show();
}

void ButtonsController::ADRewardCallback(bool success) {
    ADRewardedVideo::Instance().Callback = ADRewardedVideo::NoReward();
    engine::logInfo(std::string("ADRewardCallback =>") + (success ? "True" : "False"));
    if (success) {
        GameModeManager::Instance().AdContinueGame();
        return;
    }
    DialogData notice;
    notice.type_ = DialogType::ok;
    notice.notice_ = texts::get(TextKey::AdNotReady);
    notice.ok_ = texts::get(TextKey::Ok);
    if (DialogWindowManager* dialogs = DialogWindowManager::Instance.get()) {
        dialogs->ShowDialog(notice, ConfirmWindow::NoAnswer());
    }
}

// Ends exactly as ADRewardCallback does; the slot is simply emptied twice, which changes nothing.
void ButtonsController::GoogleAdWatchReward(bool success) {
    ADRewardedVideo::Instance().Callback = ADRewardedVideo::NoReward();
    ADRewardCallback(success);
}
