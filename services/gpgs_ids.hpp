#pragma once

#include <string_view>

// The game services' leaderboard identifiers, one per mode (settings; nothing reads them yet).
struct GPGSIds {
    static constexpr std::string_view leaderboard = "CgkIcolorballs0001";
    static constexpr std::string_view leaderboard_2 = "CgkIcolorballs0002";
    static constexpr std::string_view leaderboard_3 = "CgkIcolorballs0003";
    static constexpr std::string_view leaderboard_4 = "CgkIcolorballs0004";
};
