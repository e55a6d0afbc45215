#include "tests/support/process_state.hpp"

#include "board/field_manager.hpp"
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
#include "ui/screen_stack_controller.hpp"

namespace test_support {

void startProcessAfresh() {
    FieldManager::resetForTests();
    HighScoreHolder::resetForTests();
    ScreenStackController::resetForTests();
    SaveController::resetForTests();
    GooglePlayGameServices::resetForTests();
    ADInterstitial::resetForTests();
    ADRewardedVideo::resetForTests();
    VideoAds::resetForTests();
    LeaderboardManager::resetForTests();
    AdvertisingPackage::resetForTests();
    VideoAdSdk::resetForTests();
    GameServicesPlatform::Select(nullptr);
    ScoreStore::Select(nullptr);
    PoolManager::poolkey_ = 0;
    GuardedPrefs::SetRandomSource({});
}

}  // namespace test_support
