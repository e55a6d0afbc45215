// The house advertisements on the real game scene: when each placement is ready, the card over a
// held game, its close button and the back key, and what the game does with each outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/game_enums.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/text_label.hpp"
#include "flow/boost_item.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/scene_paths.hpp"
#include "services/ad_interstitial.hpp"
#include "services/advertising_package.hpp"
#include "services/house_ad_card.hpp"
#include "services/video_ads.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/confirm_window.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;
using game_test::GameFixture;

constexpr int kReadyFrame = 90;     // 3 s
constexpr int kRewardFrames = 150;  // 5 s
const std::string kNotReady = "아직 광고가 준비되지 않아 시청할 수 없습니다.";

std::vector<EnumScreen> screens() {
    return ScreenStackController::getInstance().Screens();
}

// A Time game with the bomb button empty, on the house network.
struct EmptyBombInTime {
    GameFixture game{{.houseAds = true}};

    EmptyBombInTime() {
        game.start();
        game.startMode(GameMode::GameMode_Time);
        GuardedPrefs::SetInt("BoostItemCount_Bomb", 0);
        game.get(paths::itemButton(ItemType::Bomb)).getComponent<BoostItem>()->UpdateItem();
    }
    std::string dialogText() { return game.label(std::string(paths::kFirstDialog) + "/Notice"); }
    // Taps the bomb button, then "광고보기" once the question shows.
    void askForTheAdvertisement() {
        game.tap(paths::itemButton(ItemType::Bomb));
        game.step();
        ASSERT_EQ(dialogText(), texts::get(TextKey::ItemOffer));
        game.tap(std::string(paths::kFirstDialog) + "/Yes");
    }
    int bombs() { return GuardedPrefs::GetInt("BoostItemCount_Bomb"); }
};

TEST(HouseAds, EachPlacementIsReadyThreeSecondsAfterTheStartAndAfterEachCard) {
    GameFixture game({.houseAds = true});
    game.start();
    game.stepUntil([&] { return game.frame() == kReadyFrame - 1; });
    EXPECT_FALSE(AdvertisingPackage::IsRewardedVideoReady());
    EXPECT_FALSE(AdvertisingPackage::IsInterstitialReady());
    game.step();
    EXPECT_TRUE(AdvertisingPackage::IsRewardedVideoReady());
    EXPECT_TRUE(AdvertisingPackage::IsInterstitialReady());

    // While one card shows nothing else is ready; the interstitial ends when it is closed.
    ADInterstitial::Instance().Show();
    EXPECT_TRUE(game.shown(paths::kHouseAd));
    EXPECT_FALSE(AdvertisingPackage::IsRewardedVideoReady());
    game.step(60);
    game.press(engine::Key::Escape);
    EXPECT_FALSE(game.shown(paths::kHouseAd));
    const std::int64_t closed = game.frame();
    // The rewarded placement did not show, so it is ready at once; the interstitial loads anew.
    EXPECT_TRUE(AdvertisingPackage::IsRewardedVideoReady());
    EXPECT_FALSE(AdvertisingPackage::IsInterstitialReady());
    game.stepUntil([&] { return game.frame() == closed + kReadyFrame - 1; });
    EXPECT_FALSE(AdvertisingPackage::IsInterstitialReady());
    game.step();
    EXPECT_TRUE(AdvertisingPackage::IsInterstitialReady());
}

TEST(HouseAds, AWatchedRewardedCardGivesTenBombsOnceAndTheGameStandsStillMeanwhile) {
    EmptyBombInTime s;
    s.game.stepUntil([&] { return s.game.frame() >= kReadyFrame; });
    s.askForTheAdvertisement();
    const std::int32_t timeLeft = LimitManager::Instance().RemainingTime();
    // The card shows in the frame of the answer, over everything.
    const std::int64_t shown = s.game.frame();
    EXPECT_TRUE(s.game.shown(paths::kHouseAd));
    EXPECT_TRUE(s.game.shown(paths::kHouseAdClose));
    EXPECT_EQ(s.game.label(paths::kHouseAdCountdown), "보상까지 5초");
    EXPECT_FALSE(s.game.label(paths::kHouseAdTitle).empty());

    s.game.step(60);
    EXPECT_EQ(s.game.label(paths::kHouseAdCountdown), "보상까지 3초");
    // Held: the countdown of the Time game does not run, the L key and taps do not reach it.
    EXPECT_EQ(LimitManager::Instance().RemainingTime(), timeLeft);
    s.game.press(engine::Key::L);
    s.game.runner().tap(s.game.get(paths::kPauseButton).rect()->worldRect().center());
    s.game.step();
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
    EXPECT_EQ(s.bombs(), 0);

    s.game.stepUntil([&] { return s.game.frame() == shown + kRewardFrames; });
    EXPECT_FALSE(s.game.shown(paths::kHouseAd));
    EXPECT_EQ(s.bombs(), 10);
    EXPECT_EQ(GuardedPrefs::GetInt("AdWatchReward_Bomb"), 1);
    EXPECT_EQ(s.game.label(paths::itemButton(ItemType::Bomb)), "10");
    // The countdown goes on from where it stood.
    EXPECT_EQ(LimitManager::Instance().RemainingTime(), timeLeft);
    s.game.step(31);
    EXPECT_EQ(LimitManager::Instance().RemainingTime(), timeLeft - 1);
    EXPECT_EQ(s.bombs(), 10);
}

TEST(HouseAds, ClosingOrTheBackKeySkipsTheRewardAndTheBackKeyDoesNotPauseTheGame) {
    EmptyBombInTime s;
    s.game.stepUntil([&] { return s.game.frame() >= kReadyFrame; });
    s.askForTheAdvertisement();
    s.game.step(30);
    s.game.press(engine::Key::Escape);
    EXPECT_FALSE(s.game.shown(paths::kHouseAd));
    s.game.step();
    // The key closed the card only: no pause screen, the notice instead of a reward.
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
    EXPECT_EQ(s.dialogText(), kNotReady);
    EXPECT_EQ(s.bombs(), 0);
    EXPECT_FALSE(s.game.store().hasKey("AdWatchReward_Bomb"));
    s.game.tap(std::string(paths::kFirstDialog) + "/Ok");

    // The next card loads 3 s after this one; the close button ends it as a skip too.
    s.game.step(kReadyFrame);
    s.askForTheAdvertisement();
    ASSERT_TRUE(s.game.shown(paths::kHouseAd));
    s.game.tap(paths::kHouseAdClose);
    EXPECT_FALSE(s.game.shown(paths::kHouseAd));
    s.game.step();
    EXPECT_EQ(s.dialogText(), kNotReady);
    EXPECT_EQ(s.bombs(), 0);
}

TEST(HouseAds, ContinuingASavedGameShowsACardThatClosesAfterTwoSeconds) {
    engine::MemoryPrefStore store;
    {
        GameFixture first({.store = &store});
        first.start();
        first.startMode(GameMode::GameMode_Normal);
        first.quit();
    }
    GameFixture game({.store = &store, .houseAds = true});
    game.start();
    game.stepUntil([&] { return game.frame() >= kReadyFrame; });
    game.tap(paths::kContinueButton);
    ASSERT_TRUE(game.shown(paths::kHouseAd));
    EXPECT_FALSE(game.shown(paths::kHouseAdClose));
    EXPECT_EQ(game.label(paths::kHouseAdCountdown), "2초 후 닫을 수 있어요");
    // Not closable yet: the back key does nothing.
    game.press(engine::Key::Escape);
    EXPECT_TRUE(game.shown(paths::kHouseAd));
    game.step(59);
    EXPECT_TRUE(game.shown(paths::kHouseAdClose));
    EXPECT_EQ(game.label(paths::kHouseAdCountdown), "");
    // It stays until closed.
    game.step(300);
    EXPECT_TRUE(game.shown(paths::kHouseAd));
    game.tap(paths::kHouseAdClose);
    EXPECT_FALSE(game.shown(paths::kHouseAd));
    EXPECT_EQ(screens(), std::vector<EnumScreen>{EnumScreen::GAME});
    EXPECT_TRUE(game.waitUntilBoardIdle());
}

TEST(HouseAds, VideoAdsShowTheirPlacementsOnTheCard) {
    GameFixture game({.houseAds = true});
    game.start();
    std::vector<bool> results;
    VideoAds& video = VideoAds::Instance();
    video.Callback = [&results](bool r) { results.push_back(r); };

    // "rewardedVideo": closable at once, a skip when closed early; a second show meanwhile
    // fails at once.
    video.ShowAd(true);
    ASSERT_TRUE(game.shown(paths::kHouseAd));
    EXPECT_EQ(game.label(paths::kHouseAdCountdown), "보상까지 5초");
    video.ShowAd(false);
    EXPECT_EQ(results, std::vector<bool>{false});
    game.step();
    game.tap(paths::kHouseAdClose);
    EXPECT_EQ(results, (std::vector<bool>{false, false}));

    // "video": closable after 2 s, finished after 5.
    video.ShowAd(false);
    EXPECT_FALSE(game.shown(paths::kHouseAdClose));
    game.step(60);
    EXPECT_TRUE(game.shown(paths::kHouseAdClose));
    EXPECT_EQ(game.label(paths::kHouseAdCountdown), "광고 종료까지 3초");
    game.step(90);
    EXPECT_FALSE(game.shown(paths::kHouseAd));
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
}

TEST(HouseAds, EachCardShowsTheNextPromoWithItsPicture) {
    GameFixture game({.houseAds = true});
    game.start();
    HouseAdCard& card = *HouseAdCard::Instance;
    std::vector<std::string> titles;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(card.Show(HouseAdCard::Kind::Rewarded, nullptr));
        titles.push_back(game.label(paths::kHouseAdTitle));
        // Its picture is made once the card shows, and shown the moment it is there.
        game.step();
        EXPECT_NE(game.get(paths::kHouseAdPicture).getComponent<engine::Image>()->picture(),
                  nullptr);
        card.Close();
    }
    EXPECT_NE(titles[0], titles[1]);
    EXPECT_NE(titles[1], titles[2]);
    EXPECT_EQ(titles[3], titles[0]);
}

}  // namespace
