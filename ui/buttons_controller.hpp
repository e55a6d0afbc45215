#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/handle.hpp"

// The handlers of the buttons that leave the game's own screens: quit, open a web address, rate
// the game in the store, show the leaderboards. In its creation step it registers itself, sets
// the target frame rate to 30 and keeps the screen from sleeping.
class ButtonsController : public engine::Component {
  public:
    // The store page the rate button opens unless the scene sets another.
    static constexpr std::string_view kDefaultStoreUrl =
        "https://play.google.com/store/apps/details?id=com.colorballs.game";
    static constexpr int kTargetFrameRate = 30;

    // The registered controller; UnassignedInstanceError when none is live.
    static ButtonsController& Instance();

    // Setting: the game's page in the application store.
    std::string store_url_{kDefaultStoreUrl};

    void exitApplication();
    // Opens an absolute http(s) address in the browser; anything else is refused (logged).
    void openUrl(std::string_view URL);
    void doOpenAppRate();
    // Not signed in: asks for a sign-in and nothing more. Signed in: passes the stored mode
    // ("current_level_mode", default 0) to GooglePlayGameServices::ShowLeaderboardUI.
    void ShowLeaderboards();

  protected:
    void awake() override;

  private:
    static engine::Handle<ButtonsController> instance;
};
