/*
 * Checks sign-in through GooglePlayGameServices and the results reported by the advertisement
 * wrappers, in a scene that holds just the managers. Sign-in tests step the scene frame by frame,
 * because the service can't be reached in its start frame, and choose whether the platform
 * succeeds, fails or holds its answer. Advertisement tests script the network and place wrappers
 * on an object where a lasting instance is needed. Results come back through a wrapper's Callback,
 * and the number of log lines seen inside it shows whether a message came before or after.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/unassigned_instance_error.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "flow/high_score_holder.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/ad_interstitial.hpp"
#include "services/ad_rewarded_video.hpp"
#include "services/advertising_package.hpp"
#include "services/game_services_platform.hpp"
#include "services/google_play_game_services.hpp"
#include "services/leaderboard_manager.hpp"
#include "services/video_ads.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/scripted_ad_network.hpp"
#include "tests/ui/ui_scene.hpp"

namespace {

// --- sign-in ---

class SignInTest : public ::testing::Test {
  protected:
    // Built but not yet loaded, so a test can set preferences or the platform's mode before the
    // start step reads them.
    ui_test::UiScene ui{ui_test::UiScene::Options::managersOnly()};
};

// The start step launches a task, and the instance is assigned when that task goes on a frame
// later. Code that asks for it in the start frame gets an exception, not a null or a half-ready
// object.
TEST_F(SignInTest, InstanceRaisesInTheStartFrameAndWorksFromTheNext) {
    ui.load();
    ui.step();  // frame 0: start step launches the task
    try {
        GooglePlayGameServices::Instance();
        FAIL() << "no error";
    } catch (const UnassignedInstanceError& e) {
        EXPECT_STREQ(e.what(), "GooglePlayGameServices was not assigned!");
    }
    ui.step();
    EXPECT_NO_THROW(GooglePlayGameServices::Instance());
}

// With no "signin" preference stored, five frames pass without a call to the platform. While
// signed out, the user id and the nickname are empty strings.
TEST_F(SignInTest, AFirstRunMakesNoSignInAtStartUp) {
    ui.load();
    ui.step(5);
    EXPECT_EQ(ui.services().authenticateCalls, 0);
    EXPECT_FALSE(GooglePlayGameServices::Authorized());
    EXPECT_EQ(GooglePlayGameServices::Instance().GetUID(), "");
    EXPECT_EQ(GooglePlayGameServices::Instance().GetNickName(), "");
}

TEST_F(SignInTest, ARunAfterAnAttemptSignsInTwoFramesAfterTheStart) {
    // This is the mark that Signin leaves behind after an attempt; here it stands for an earlier
    // run.
    GuardedPrefs::SetInt("signin", 1);
    ui.load();
    ui.step(2);  // frames 0 and 1
    EXPECT_EQ(ui.services().authenticateCalls, 0);
    ui.step();  // frame 2
    EXPECT_EQ(ui.services().authenticateCalls, 1);
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
}

TEST_F(SignInTest, SuccessSignsInAsTheLocalUser) {
    ui.load();
    ui.step(2);
    // The answer arrives inside this call, so the state can be checked without another step.
    GooglePlayGameServices::Instance().Signin();
    EXPECT_EQ(GuardedPrefs::GetInt("signin", 0), 1);
    EXPECT_TRUE(GooglePlayGameServices::Authorized());
    const std::string name = LocalGameServices::LocalUserName();
    EXPECT_FALSE(name.empty());
    EXPECT_EQ(GooglePlayGameServices::Instance().GetNickName(), name);
    EXPECT_EQ(GooglePlayGameServices::Instance().GetUID(), "local:" + name);
}

// The best-score keeper comes into being on first use, so its existence shows whether a report was
// asked for. created() looks without making one, which Instance-style access could not do.
TEST_F(SignInTest, OnlyASuccessfulSignInAsksForTheBestScoresToBeReported) {
    ui.services().SetMode(LocalGameServices::Mode::Fail);
    ui.load();
    ui.step(2);
    GooglePlayGameServices::Instance().Signin();
    // Nothing else in this scene uses the best-score keeper, so it exists only once asked.
    EXPECT_FALSE(HighScoreHolder::created());
    ui.services().SetMode(LocalGameServices::Mode::Succeed);
    GooglePlayGameServices::Instance().Signin();
    EXPECT_TRUE(HighScoreHolder::created());
}

TEST_F(SignInTest, FailureLeavesTheRunSignedOut) {
    ui.services().SetMode(LocalGameServices::Mode::Fail);
    ui.load();
    ui.step(2);
    GooglePlayGameServices::Instance().Signin();
    // Signin was called once and the failure isn't retried by itself.
    EXPECT_EQ(ui.services().authenticateCalls, 1);
    EXPECT_FALSE(GooglePlayGameServices::Authorized());
    EXPECT_EQ(GooglePlayGameServices::Instance().GetUID(), "");
    EXPECT_EQ(GuardedPrefs::GetInt("signin", 0), 1);  // the attempt is remembered all the same
}

TEST_F(SignInTest, ANewAttemptSignsOutUntilItsAnswerArrives) {
    // In this mode the platform holds its answer until CompletePending, which opens a gap between
    // the request and the result.
    ui.services().SetMode(LocalGameServices::Mode::Deferred);
    ui.load();
    ui.step(2);
    GooglePlayGameServices& gs = GooglePlayGameServices::Instance();
    gs.Signin();
    ASSERT_TRUE(ui.services().CompletePending(true));
    EXPECT_TRUE(GooglePlayGameServices::Authorized());

    // The earlier success is dropped as soon as a new attempt starts, so nobody counts as signed
    // in while the answer is open.
    gs.Signin();
    EXPECT_FALSE(GooglePlayGameServices::Authorized());
    ASSERT_TRUE(ui.services().CompletePending(false));
    EXPECT_FALSE(GooglePlayGameServices::Authorized());
    // The answer before this used up the pending request. With none waiting, CompletePending
    // returns false and changes nothing.
    EXPECT_FALSE(ui.services().CompletePending(true));
}

TEST_F(SignInTest, AchievementsOpenOnlyWhenSignedInOtherwiseASignInStarts) {
    ui.services().SetMode(LocalGameServices::Mode::Fail);
    ui.load();
    ui.step(2);
    GooglePlayGameServices& gs = GooglePlayGameServices::Instance();
    // Signed out, the request turns into a sign-in attempt. That attempt fails, so no achievements
    // are shown.
    gs.ShowAchievementsUI();
    EXPECT_EQ(ui.services().authenticateCalls, 1);
    EXPECT_EQ(ui.services().achievementsShown, 0);

    ui.services().SetMode(LocalGameServices::Mode::Succeed);
    gs.Signin();
    gs.ShowAchievementsUI();
    // The two calls are the failed attempt above and the explicit Signin. Opening the achievements
    // while signed in adds no third.
    EXPECT_EQ(ui.services().authenticateCalls, 2);
    EXPECT_EQ(ui.services().achievementsShown, 1);
}

// --- advertisement wrappers ---

class AdTest : public ::testing::Test {
  protected:
    ui_test::UiScene ui{ui_test::UiScene::Options::managersOnly()};
    // The reference lets a test set what is ready and fire events; it doesn't own the network.
    test_support::ScriptedAdNetwork& network = test_support::ScriptedAdNetwork::install();
};

TEST_F(AdTest, WithoutAPlacedWrapperEveryAccessMakesAnotherBareInstance) {
    ADRewardedVideo& a = ADRewardedVideo::Instance();
    ADRewardedVideo& b = ADRewardedVideo::Instance();
    // Different addresses mean that the second access made a new object and did not find the
    // first.
    EXPECT_NE(&a, &b);
    EXPECT_NE(&ADInterstitial::Instance(), &ADInterstitial::Instance());
    EXPECT_NE(&VideoAds::Instance(), &VideoAds::Instance());
    EXPECT_NE(&LeaderboardManager::Instance(), &LeaderboardManager::Instance());

    // A callback set through one access is not the one a second access reports to.
    bool called = false;
    ADRewardedVideo::Instance().Callback = [&called](bool) { called = true; };
    // Show runs on yet another new instance, so its result can't reach the callback set on the
    // line before.
    ADRewardedVideo::Instance().Show();
    EXPECT_FALSE(called);
}

TEST_F(AdTest, APlacedWrapperRegistersAndInitialisesThePackageOnce) {
    engine::GameObject& ads = ui.scene().createRoot("Ads");
    auto& rewarded = ads.addComponent<ADRewardedVideo>();
    auto& interstitial = ads.addComponent<ADInterstitial>();
    auto& video = ads.addComponent<VideoAds>();
    auto& leaderboard = ads.addComponent<LeaderboardManager>();
    ui.load();
    EXPECT_EQ(&ADRewardedVideo::Instance(), &rewarded);
    // Asking a second time has to give the same object, unlike the bare instances made when
    // nothing is placed.
    EXPECT_EQ(&ADRewardedVideo::Instance(), &rewarded);
    EXPECT_EQ(&ADInterstitial::Instance(), &interstitial);
    EXPECT_EQ(&VideoAds::Instance(), &video);
    EXPECT_EQ(&LeaderboardManager::Instance(), &leaderboard);
    EXPECT_TRUE(AdvertisingPackage::IsInitialized());
    // Four components were placed and Instance was called several times, yet the package was
    // initialised a single time.
    EXPECT_EQ(AdvertisingPackage::StateForTests().initializeCalls, 1);
}

TEST_F(AdTest, RewardedShowWithNoAdReadyReportsFalseBeforeItReturns) {
    engine::GameObject& ads = ui.scene().createRoot("Ads");
    ads.addComponent<ADRewardedVideo>();
    ui.load();
    std::vector<bool> results;
    ADRewardedVideo::Instance().Callback = [&results](bool r) { results.push_back(r); };
    ADRewardedVideo::Instance().Show();
    // The false result is already there when Show returns. A caller must therefore set Callback
    // first and be ready for it to run inside Show.
    EXPECT_EQ(results, std::vector<bool>{false});
    EXPECT_EQ(network.rewardedShows, 0);
}

TEST_F(AdTest, CompletedAndSkippedEventsReportOnceEachAfterTheirLogLine) {
    engine::GameObject& ads = ui.scene().createRoot("Ads");
    ads.addComponent<ADRewardedVideo>();
    ui.load();
    network.rewardedReady = true;
    test_support::LogCapture log;
    std::vector<bool> results;
    std::size_t linesAtCallback = 0;
    // Notes how many lines were logged by the time the callback runs, which gives the order of
    // message and callback.
    ADRewardedVideo::Instance().Callback = [&](bool r) {
        results.push_back(r);
        linesAtCallback = log.lines().size();
        // As the callers do: a later event reaches only a do-nothing callback.
        ADRewardedVideo::Instance().Callback = ADRewardedVideo::NoReward();
    };
    ADRewardedVideo::Instance().Show();
    EXPECT_EQ(network.rewardedShows, 1);
    // Showing the ad reports nothing yet; the result waits for the network's event.
    EXPECT_TRUE(results.empty());
    network.complete();
    EXPECT_EQ(results, std::vector<bool>{true});
    EXPECT_EQ(linesAtCallback, 1u);
    EXPECT_TRUE(log.has(engine::LogLevel::Info,
                        "Rewarded ad has completed. The user should be rewarded now."));
    // The callback replaced itself with NoReward during the first event, so this second one adds
    // no result and a reward can't be given twice.
    network.complete();
    EXPECT_EQ(results.size(), 1u);

    // The test has to set a callback again here, or the skip would reach the do-nothing one.
    ADRewardedVideo::Instance().Callback = [&](bool r) { results.push_back(r); };
    network.skip();
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
    EXPECT_TRUE(log.has(engine::LogLevel::Info,
                        "Rewarded ad was skipped. The user should NOT be rewarded."));
}

// An event fired while the object is inactive is lost, not kept for later: after two completions
// the count is 1.
TEST_F(AdTest, EventsAreNotHeardWhileTheWrapperIsDisabled) {
    engine::GameObject& ads = ui.scene().createRoot("Ads");
    auto& rewarded = ads.addComponent<ADRewardedVideo>();
    ui.load();
    int calls = 0;
    rewarded.Callback = [&calls](bool) { ++calls; };
    ads.setActive(false);
    network.complete();
    EXPECT_EQ(calls, 0);
    ads.setActive(true);
    network.complete();
    EXPECT_EQ(calls, 1);
}

TEST_F(AdTest, InterstitialWithNoneReadyDoesNothing) {
    ADInterstitial::Instance().Show();
    EXPECT_EQ(network.interstitialShows, 0);
    network.interstitialReady = true;
    // No wrapper is placed, so this is a different instance from the first. It still finds the ad
    // because readiness comes from the network at the time of the call.
    ADInterstitial::Instance().Show();
    EXPECT_EQ(network.interstitialShows, 1);
}

TEST_F(AdTest, ConsentGrantedThenRevokedEndsRevoked) {
    AdvertisingPackage::GrantConsent();
    EXPECT_TRUE(AdvertisingPackage::ConsentGranted());
    AdvertisingPackage::RevokeConsent();
    EXPECT_FALSE(AdvertisingPackage::ConsentGranted());
    // Granting and revoking each count as a change, so the total is 2 although consent ends as it
    // would after a lone revoke.
    EXPECT_EQ(AdvertisingPackage::StateForTests().consentChanges, 2);
}

TEST_F(AdTest, VideoAdsChoosesThePlacementAndReportsEachResult) {
    engine::GameObject& ads = ui.scene().createRoot("Ads");
    auto& video = ads.addComponent<VideoAds>();
    // Set before loading, because the start step initialises the SDK just when the platform is
    // supported.
    VideoAdSdk::SetSupported(true);
    ui.load();
    ui.step();  // start step initialises the supported SDK
    EXPECT_TRUE(VideoAdSdk::StateForTests().initialized);
    EXPECT_EQ(VideoAdSdk::StateForTests().gameId, std::string(VideoAds::kDefaultGameId));
    EXPECT_TRUE(VideoAdSdk::StateForTests().testMode);

    // Capturing starts after the SDK is set up, so the line counts below begin at zero.
    test_support::LogCapture log;
    std::vector<bool> results;
    std::vector<std::size_t> linesAtCallback;
    video.Callback = [&](bool r) {
        results.push_back(r);
        linesAtCallback.push_back(log.lines().size());
    };

    // No card to show it on here: each show fails at once, after choosing its placement.
    video.ShowAd(true);
    EXPECT_EQ(VideoAdSdk::StateForTests().lastPlacement, "rewardedVideo");
    video.ShowAd(false);
    EXPECT_EQ(VideoAdSdk::StateForTests().lastPlacement, "video");
    EXPECT_EQ(results, (std::vector<bool>{false, false}));
    EXPECT_EQ(log.texts(engine::LogLevel::Error),
              (std::vector<std::string>{"Video failed to show", "Video failed to show"}));
    // The failure line comes after the callback.
    EXPECT_EQ(linesAtCallback, (std::vector<std::size_t>{0, 1}));

    // No show can finish in this scene, so the handler is called directly with the results an SDK
    // would give.
    video.HandleShowResult(VideoAdSdk::ShowResult::Finished);
    video.HandleShowResult(VideoAdSdk::ShowResult::Skipped);
    EXPECT_EQ(results, (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(log.has(engine::LogLevel::Info, "Video completed - Offer a reward to the player"));
    EXPECT_TRUE(log.has(engine::LogLevel::Warning, "Video was skipped - Do NOT reward the player"));
    // Those two log before their callback.
    EXPECT_EQ(linesAtCallback[2], 3u);
    // Two error lines were there already. The completion line makes 3 before the third callback,
    // and the skip line makes 4 before the fourth.
    EXPECT_EQ(linesAtCallback[3], 4u);
}

// Support is not switched on here, so the start step runs and leaves the SDK alone.
TEST_F(AdTest, OnAnUnsupportedPlatformVideoAdsDoesNotInitialiseTheSdk) {
    engine::GameObject& ads = ui.scene().createRoot("Ads");
    ads.addComponent<VideoAds>();
    ui.load();
    ui.step();
    EXPECT_FALSE(VideoAdSdk::StateForTests().initialized);
}

}  // namespace
