/*
 * Changes process-wide singletons, static state, chosen providers and a random source, then checks
 * that one call to startProcessAfresh puts them all back. The same call also comes first, so the
 * test begins from a known state whatever ran before it. Two providers report their own
 * destruction through flags, because a dropped object can no longer be asked. The rest is read
 * through counts, default values and whether an old callback still runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "board/field_manager.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
#include "flow/high_score_holder.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_controller.hpp"
#include "pools/pool_manager.hpp"
#include "services/ad_interstitial.hpp"
#include "services/ad_rewarded_video.hpp"
#include "services/advertising_package.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "services/leaderboard_manager.hpp"
#include "services/score_store.hpp"
#include "services/video_ad_sdk.hpp"
#include "services/video_ads.hpp"
#include "tests/support/process_state.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

// Providers that note when they are dropped.
class WatchedPlatform : public LocalGameServices {
  public:
    // The flag is held by reference and written by the destructor, so it has to outlive the
    // provider.
    explicit WatchedPlatform(bool& gone) : gone_(gone) {}
    ~WatchedPlatform() override { gone_ = true; }

  private:
    bool& gone_;
};

class WatchedScores : public ScoreStore {
  public:
    explicit WatchedScores(bool& gone) : gone_(gone) {}
    ~WatchedScores() override { gone_ = true; }
    // Neither call answers its callback; the class matters here only for the moment of its
    // destruction.
    void Submit(std::string_view, ScoreEntry, Submitted) override {}
    void Fetch(std::string_view, std::size_t, Fetched) override {}

  private:
    bool& gone_;
};

// Every process-wide instance the game keeps, changed from what a new process has, comes back
// fresh from the one call the test scenes make.
TEST(ProcessReset, StartingAfreshDropsEveryProcessWideInstance) {
    // Declared first, so the memory store stays in scope for both resets and for the probe writes.
    engine::ScopedPrefs prefs(std::make_unique<engine::MemoryPrefStore>());
    test_support::startProcessAfresh();

    FieldManager::Instance().initPositions({110.0f, 150.0f});
    HighScoreHolder::Instance();
    ScreenStackController::getInstance().addStack(EnumScreen::GAME);
    SaveController::getInstance().HaveContinueGame(true);
    ADInterstitial::Instance();
    ADRewardedVideo::Instance();
    VideoAds::Instance();
    LeaderboardManager::Instance();
    AdvertisingPackage::StateForTests().initialized = true;
    VideoAdSdk::StateForTests().supported = true;
    bool platformGone = false;
    GameServicesPlatform::Select(std::make_unique<WatchedPlatform>(platformGone));
    GooglePlayGameServices services;
    services.Signin();
    // Stops the test if sign-in had no effect, since the false expected after the reset would then
    // prove nothing.
    ASSERT_TRUE(GooglePlayGameServices::Authorized());
    bool scoresGone = false;
    ScoreStore::Select(std::make_unique<WatchedScores>(scoresGone));
    PoolManager::poolkey_ = 7;
    int draws = 0;
    GuardedPrefs::SetRandomSource([&draws] {
        ++draws;
        return 0.5;
    });
    GuardedPrefs::SetInt("probe", 1);
    // Shows that SetInt draws from the installed source; without it, the unchanged count at the
    // end would mean nothing.
    ASSERT_GT(draws, 0);

    test_support::startProcessAfresh();

    EXPECT_EQ(FieldManager::Instance().CellSizeX(), 0.0f);
    EXPECT_FALSE(HighScoreHolder::created());
    EXPECT_TRUE(ScreenStackController::getInstance().Screens().empty());
    EXPECT_FALSE(SaveController::getInstance().HaveContinueGame());
    // The holder is asked directly, because going through Instance() could itself make a bare
    // instance and spoil the count.
    EXPECT_EQ(ADInterstitial::instance_.bareCount(), 0u);
    EXPECT_EQ(ADRewardedVideo::instance_.bareCount(), 0u);
    EXPECT_EQ(VideoAds::instance_.bareCount(), 0u);
    EXPECT_EQ(LeaderboardManager::instance_.bareCount(), 0u);
    EXPECT_FALSE(AdvertisingPackage::StateForTests().initialized);
    EXPECT_FALSE(VideoAdSdk::StateForTests().supported);
    EXPECT_TRUE(platformGone);
    EXPECT_FALSE(GooglePlayGameServices::Authorized());
    EXPECT_TRUE(scoresGone);
    EXPECT_EQ(PoolManager::poolkey_, 0);
    // An unchanged count after another write shows that the lambda, which refers to the local
    // counter, is no longer called.
    const int drawsBefore = draws;
    GuardedPrefs::SetInt("probe", 2);
    EXPECT_EQ(draws, drawsBefore);
}

}  // namespace
