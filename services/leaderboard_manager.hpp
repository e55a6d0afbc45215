#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/single_instance.hpp"
#include "engine/component.hpp"

// One ranker of a mode's ranking.
struct LeaderboardData {
    std::string name_;
    std::int32_t score_ = 0;
};

// The rankers of the mode being played. There is no remote score store yet: storing a score does
// nothing. Registers itself in its creation step; with none placed, Instance makes a bare one.
class LeaderboardManager : public engine::Component {
  public:
    static LeaderboardManager& Instance();
    static void resetForTests() { instance_.resetForTests(); }

    std::vector<LeaderboardData> leaderboard_rankers;
    std::string cur_database_;

    // Stores a score of the signed-in user in the remote store: no effect here.
    void UpdateSocre(std::string_view userid, std::string_view nickname, std::int32_t score);

    static single_instance::BareOrPlaced<LeaderboardManager> instance_;

  protected:
    void awake() override;
};
