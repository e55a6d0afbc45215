#pragma once

#include <string_view>

#include "common/modes.hpp"

// The game services' leaderboard identifiers by their settings' names, one per mode: the ids of
// the mode table's rows (nothing reads them yet).
struct GPGSIds {
    static constexpr std::string_view leaderboard = modes::kModes[0].leaderboardId;
    static constexpr std::string_view leaderboard_2 = modes::kModes[1].leaderboardId;
    static constexpr std::string_view leaderboard_3 = modes::kModes[2].leaderboardId;
    static constexpr std::string_view leaderboard_4 = modes::kModes[3].leaderboardId;
};
