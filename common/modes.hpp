#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "common/game_enums.hpp"
#include "common/text_keys.hpp"

// The playable modes, one row each, in the order the menu shows them. Everything that differs
// between modes is here: the board, the flow, the stores, the screens and the art read the row
// of a mode instead of knowing the modes themselves. A new mode is one more row, with its texts
// in the text table.
namespace modes {

// The sign on a mode's badge: a number of stars, or a stopwatch.
enum class BadgeSign : std::uint8_t {
    Stars,
    Clock,
};

struct ModeInfo {
    // Stored under "current_level_mode" and in the saved game: never renumber. The numbers of
    // a table are 0 to its size - 1 (they index the per-mode arrays), in any order.
    std::int32_t number;
    // The key of the mode's best score and the name of its ranking ("scores/Easy"); the scene
    // also names the mode's buttons after it. Stored: never change.
    const char* key;
    TextKey title;         // the menu card, the game screen and the leaderboard
    TextKey hint;          // under the title on the menu card
    TextKey tab;           // the leaderboard's tab
    std::int32_t colours;  // ball colours on the board
    GameModeType type;     // GameModeType_TimeAttack: a countdown, and no saved game
    BadgeSign badge;
    std::int32_t stars;         // with BadgeSign::Stars
    std::uint32_t colour;       // 0xRRGGBB of the menu card and the badge
    const char* leaderboardId;  // the game services' leaderboard of the mode
};

inline constexpr std::array<ModeInfo, 4> kModes = {{
    {0, "Easy", TextKey::ModeEasy, TextKey::ModeEasyHint, TextKey::ModeEasyTab, 4,
     GameModeType::GameModeType_Normal, BadgeSign::Stars, 1, 0x16774A, "CgkIcolorballs0001"},
    {1, "Normal", TextKey::ModeNormal, TextKey::ModeNormalHint, TextKey::ModeNormalTab, 5,
     GameModeType::GameModeType_Normal, BadgeSign::Stars, 2, 0x2156EE, "CgkIcolorballs0002"},
    {2, "Hard", TextKey::ModeHard, TextKey::ModeHardHint, TextKey::ModeHardTab, 6,
     GameModeType::GameModeType_Normal, BadgeSign::Stars, 3, 0xC61C21, "CgkIcolorballs0003"},
    {3, "Time", TextKey::ModeTime, TextKey::ModeTimeHint, TextKey::ModeTimeTab, 4,
     GameModeType::GameModeType_TimeAttack, BadgeSign::Clock, 0, 0xA35800, "CgkIcolorballs0004"},
}};

// The mode read where "current_level_mode" holds nothing, for most readers: Easy.
inline constexpr std::int32_t kDefaultMode = 0;
// The mode a best score is recorded under when "current_level_mode" holds nothing (leaving a
// game for the menu, the game-over handler): Hard. Deliberately not kDefaultMode; the score
// keepers have always read it so.
inline constexpr std::int32_t kDefaultScoreMode = 2;

// The table in use: kModes, unless a test put another in place (ScopedTable).
std::span<const ModeInfo> all();
// The row of a stored number, or nullptr for a number no mode has.
const ModeInfo* find(std::int32_t number);
// Whether a mode plays against the countdown.
constexpr bool timed(const ModeInfo& mode) {
    return mode.type == GameModeType::GameModeType_TimeAttack;
}

// Tests: puts `table` in place of kModes while it lives (the table must outlive it).
class ScopedTable {
  public:
    explicit ScopedTable(std::span<const ModeInfo> table);
    ~ScopedTable();
    ScopedTable(const ScopedTable&) = delete;
    ScopedTable& operator=(const ScopedTable&) = delete;

  private:
    std::span<const ModeInfo> before_;
};

}  // namespace modes
