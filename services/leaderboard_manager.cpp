#include "services/leaderboard_manager.hpp"

single_instance::BareOrPlaced<LeaderboardManager> LeaderboardManager::instance_;

LeaderboardManager& LeaderboardManager::Instance() {
    return instance_.get();
}

void LeaderboardManager::awake() {
    instance_ = this;
}

void LeaderboardManager::UpdateSocre(std::string_view userid, std::string_view nickname,
                                     std::int32_t score) {
    // No remote score store yet.
    (void)userid;
    (void)nickname;
    (void)score;
}
