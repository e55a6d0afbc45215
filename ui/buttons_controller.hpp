#pragma once

#include <string>
#include <string_view>

#include "common/app_id.hpp"

#include "engine/component.hpp"
#include "engine/handle.hpp"

// The handlers of the buttons that leave the game's own screens: quit, open a web address, rate
// the game in the store, show the leaderboards, continue a finished game by watching a rewarded
// advertisement. In its creation step it registers itself, sets the target frame rate to 30 and
// keeps the screen from sleeping.
class ButtonsController : public engine::Component {
  public:
    // The store page the rate button opens unless the scene sets another: the game's page in the
    // desktop's software centre.
    static constexpr std::string_view kStoreScheme = "appstream://";
    static std::string DefaultStoreUrl() {
        return std::string(kStoreScheme) + app_id::kApplicationId;
    }
    static constexpr int kTargetFrameRate = 30;

    // The registered controller; UnassignedInstanceError when none is live.
    static ButtonsController& Instance();

    // Setting: the game's page in the application store.
    std::string store_url_ = DefaultStoreUrl();

    void exitApplication();
    // Opens an absolute http(s) address in the browser; anything else is refused (logged).
    void openUrl(std::string_view URL);
    void doOpenAppRate();
    // Not signed in: asks for a sign-in and nothing more. Signed in: passes the stored mode
    // ("current_level_mode", default 0) to GooglePlayGameServices::ShowLeaderboardUI.
    void ShowLeaderboards();
    // The game-over screen's continue button: shows a rewarded advertisement whose outcome goes
    // to ADRewardCallback.
    void ContinueGame();
    // Puts a do-nothing callback back into the advertisement slot (a later report of the same
    // advertisement continues nothing), then continues the game on success or shows the
    // not-ready notice.
    void ADRewardCallback(bool success);
    void GoogleAdWatchReward(bool success);

  protected:
    void awake() override;

  private:
    static engine::Handle<ButtonsController> instance;
};
