/*
 * Checks the application-wide actions behind the buttons: frame rate, sleep, quitting, opening
 * addresses and asking for a sign-in. The scene holds only the managers, and ui.load must run
 * before ButtonsController::Instance can be used, since the instance registers in its creation
 * step. The effects are read back from the recording application, the local game services and the
 * stored values.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/app_id.hpp"
#include "common/unassigned_instance_error.hpp"
#include "engine/game_object.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "tests/ui/ui_scene.hpp"
#include "ui/buttons_controller.hpp"

namespace {

class ButtonsControllerTest : public ::testing::Test {
  protected:
    ui_test::UiScene ui{ui_test::UiScene::Options::managersOnly()};
};

TEST_F(ButtonsControllerTest, CreationStepSetsThirtyFramesAndKeepsTheScreenAwake) {
    // Set to another value first, so that the 30 read below can only come from the creation step.
    ui.run().application().targetFps = 60;
    try {
        ButtonsController::Instance();
        FAIL() << "no error before the creation step";
    } catch (const UnassignedInstanceError& e) {
        EXPECT_STREQ(e.what(), "ButtonsController was not assigned!");
    }
    ui.load();  // creation steps only
    EXPECT_NO_THROW(ButtonsController::Instance());
    EXPECT_EQ(ui.run().application().targetFps, 30);
    EXPECT_FALSE(ui.run().application().screenSleepAllowed);
}

TEST_F(ButtonsControllerTest, ExitQuitsTheApplication) {
    ui.load();
    ButtonsController::Instance().exitApplication();
    EXPECT_EQ(ui.run().application().quitRequests, 1);
}

TEST_F(ButtonsControllerTest, OpenUrlPassesWebAddressesOnlyAndRateOpensTheStorePage) {
    ui.load();
    ButtonsController& buttons = ButtonsController::Instance();
    buttons.openUrl("https://example.org/credits");
    // This address and the next one, which contains a space, leave no entry, so the five calls
    // yield three opened addresses.
    buttons.openUrl("file:///etc/passwd");
    buttons.openUrl("https://example.org/a b");
    buttons.doOpenAppRate();
    // Until this is set, doOpenAppRate falls back to the appstream address built from the
    // application id.
    buttons.store_url_ = "https://store.example/colorballs";
    buttons.doOpenAppRate();
    EXPECT_EQ(ui.run().application().openedAddresses,
              (std::vector<std::string>{"https://example.org/credits",
                                        std::string("appstream://") + app_id::kApplicationId,
                                        "https://store.example/colorballs"}));
}

// The single call comes from ShowLeaderboards itself, as no earlier attempt is stored that would
// make the services try on their own. The "signin" mark becomes 1 even though the attempt fails:
// it records the asking, not the success.
TEST_F(ButtonsControllerTest, LeaderboardsBeforeSignInOnlyAskForASignIn) {
    ui.services().SetMode(LocalGameServices::Mode::Fail);
    ui.load();
    ui.step(2);
    ButtonsController::Instance().ShowLeaderboards();
    EXPECT_EQ(ui.services().authenticateCalls, 1);
    EXPECT_EQ(GuardedPrefs::GetInt("signin", 0), 1);
}

TEST_F(ButtonsControllerTest, LeaderboardsWhenSignedInChangeNothing) {
    ui.load();
    ui.step(2);
    GooglePlayGameServices::Instance().Signin();
    ASSERT_TRUE(GooglePlayGameServices::Authorized());
    const int calls = ui.services().authenticateCalls;
    ButtonsController::Instance().ShowLeaderboards();
    EXPECT_EQ(ui.services().authenticateCalls, calls);
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
    EXPECT_FALSE(GuardedPrefs::HasKey("current_level_mode"));
}

}  // namespace
