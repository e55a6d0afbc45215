#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/items.hpp"
#include "common/modes.hpp"

// Paths of the objects of the game scene that players (and tests, and input scripts) tap or
// read. Every path starts at a root of the scene.
namespace game_scene::paths {

inline constexpr std::string_view kCamera = "Main Camera";
inline constexpr std::string_view kManagers = "Managers";
inline constexpr std::string_view kCanvas = "Canvas";

// The main menu, and its background alone, shown while a game fades out to it.
inline constexpr std::string_view kMenuBackdrop = "Canvas/MenuBackdrop";
inline constexpr std::string_view kMenu = "Canvas/Menu";
inline constexpr std::string_view kMenuFrame = "Canvas/Menu/Frame";
inline constexpr std::string_view kModeList = "Canvas/Menu/Frame/Modes/Content";
// A mode's button on the menu and its best-score label, named after the mode's key
// ("Canvas/Menu/Frame/Modes/Content/Easy"); empty for a number no mode has.
inline std::string modeButton(std::int32_t mode) {
    const modes::ModeInfo* row = modes::find(mode);
    return row != nullptr ? std::string(kModeList) + "/" + row->key : std::string();
}
inline std::string bestScoreLabel(std::int32_t mode) {
    const std::string button = modeButton(mode);
    return button.empty() ? button : button + "/Best";
}
inline constexpr std::string_view kContinuePanel = "Canvas/Menu/Frame/Continue";
inline constexpr std::string_view kContinueButton = "Canvas/Menu/Frame/Continue/Button";
inline constexpr std::string_view kContinuePicture = "Canvas/Menu/Frame/Continue/Picture";
inline constexpr std::string_view kSettingsButton = "Canvas/Menu/Frame/Bottom/Settings";
inline constexpr std::string_view kCreditsButton = "Canvas/Menu/Frame/Bottom/Credits";
inline constexpr std::string_view kQuitButton = "Canvas/Menu/Frame/Bottom/Quit";
inline constexpr std::string_view kHowToPlayButton = "Canvas/Menu/Frame/HowToPlay";
inline constexpr std::string_view kLeaderboardButton = "Canvas/Menu/Frame/Leaderboard";
inline constexpr std::string_view kRateButton = "Canvas/Menu/Frame/Rate";

// The game panel.
inline constexpr std::string_view kGame = "Canvas/Game";
inline constexpr std::string_view kBoard = "Canvas/Game/Board";
// Over the board: the preview of a tap ("Ring1".. and "Points") and the removals' "+N"
// ("Points1".."Points6").
inline constexpr std::string_view kBoardPreview = "Canvas/Game/Preview";
inline constexpr std::string_view kBoardPreviewPoints = "Canvas/Game/Preview/Points";
inline constexpr std::string_view kScorePopups = "Canvas/Game/Popups";
inline constexpr std::string_view kScoreLabel = "Canvas/Game/Top/Frame/Score";
inline constexpr std::string_view kTimeLabel = "Canvas/Game/Top/Frame/Time";
inline constexpr std::string_view kModeLabel = "Canvas/Game/Top/Frame/Mode";
inline constexpr std::string_view kPauseButton = "Canvas/Game/Top/Frame/Pause";
// The seconds a refill added, under the countdown (off between refills).
inline constexpr std::string_view kTimeBonus = "Canvas/Game/Top/Frame/Time/Bonus";
inline constexpr std::string_view kTimeWarning = "Canvas/Game/Top/Frame/Time/Clock/Warning";
// The item buttons; each holds "Count", "Buy" and "Lock".
// The item buttons' row, and an item's button in it, named after the item's key
// ("Canvas/Game/Bottom/Frame/Bomb"); empty for a kind without a row.
inline constexpr std::string_view kItemRow = "Canvas/Game/Bottom/Frame";
inline std::string itemButton(ItemType kind) {
    const items::ItemInfo* item = items::find(kind);
    return item != nullptr ? std::string(kItemRow) + "/" + item->key : std::string();
}
// Beside the board on a landscape screen only: the mode's best score ("Frame/Best").
inline constexpr std::string_view kBestAside = "Canvas/Game/Aside";
// The hint shown the first time an item is armed.
inline constexpr std::string_view kItemHint = "Canvas/Game/ItemHint";

// The settings panel.
inline constexpr std::string_view kSettings = "Canvas/Settings";
inline constexpr std::string_view kSoundToggle = "Canvas/Settings/Card/Sound/Toggle";
inline constexpr std::string_view kMusicToggle = "Canvas/Settings/Card/Music/Toggle";
inline constexpr std::string_view kSettingsClose = "Canvas/Settings/Card/Close";
// The button naming the language in use; it switches to the next language.
inline constexpr std::string_view kLanguageButton = "Canvas/Settings/Card/Language/Button";
inline constexpr std::string_view kOnlineToggle = "Canvas/Settings/Card/Online/Toggle";
inline constexpr std::string_view kOnlineStatus = "Canvas/Settings/Card/OnlineStatus";
inline constexpr std::string_view kOnlineNickname = "Canvas/Settings/Card/Nickname";
inline constexpr std::string_view kOnlineDelete = "Canvas/Settings/Card/DeleteOnline";

// The credits panel.
inline constexpr std::string_view kCredits = "Canvas/Credits";
inline constexpr std::string_view kCreditsClose = "Canvas/Credits/Card/Close";

// The how-to-play panel: "Pages" holds "Page1".."Page4", "Dots" holds "Dot1".."Dot4".
inline constexpr std::string_view kHowToPlay = "Canvas/HowToPlay";
inline constexpr std::string_view kHowToPlayPages = "Canvas/HowToPlay/Card/Pages";
inline constexpr std::string_view kHowToPlayDots = "Canvas/HowToPlay/Card/Dots";
inline constexpr std::string_view kHowToPlayPrevious = "Canvas/HowToPlay/Card/Previous";
inline constexpr std::string_view kHowToPlayNext = "Canvas/HowToPlay/Card/Next";
inline constexpr std::string_view kHowToPlayClose = "Canvas/HowToPlay/Card/Close";

// The pause panel.
inline constexpr std::string_view kPause = "Canvas/Pause";
inline constexpr std::string_view kPauseResume = "Canvas/Pause/Card/Resume";
inline constexpr std::string_view kPauseRestart = "Canvas/Pause/Card/Restart";
inline constexpr std::string_view kPauseGiveUp = "Canvas/Pause/Card/GiveUp";
inline constexpr std::string_view kPauseLeave = "Canvas/Pause/Card/Leave";
// The ranking list of the mode being played; its rows are "Content/Cell <index>".
inline constexpr std::string_view kPauseRanking = "Canvas/Pause/Card/Ranking";
inline constexpr std::string_view kPauseRankingTitle = "Canvas/Pause/Card/RankingTitle";

// The game-over panel.
inline constexpr std::string_view kGameOver = "Canvas/GameOver";
inline constexpr std::string_view kGameOverTitle = "Canvas/GameOver/Card/Title";
inline constexpr std::string_view kGameOverNewBest = "Canvas/GameOver/Card/NewBest";
inline constexpr std::string_view kGameOverScore = "Canvas/GameOver/Card/Score";
inline constexpr std::string_view kGameOverHighscore = "Canvas/GameOver/Card/Highscore";
inline constexpr std::string_view kGameOverRestart = "Canvas/GameOver/Card/Restart";
inline constexpr std::string_view kGameOverMenu = "Canvas/GameOver/Card/Menu";
inline constexpr std::string_view kGameOverContinue = "Canvas/GameOver/Card/Continue";
inline constexpr std::string_view kGameOverRank = "Canvas/GameOver/Card/Rank";

// The leaderboard screen: the mode shown, a tab per mode (named after the mode's key), the list
// and the close button.
inline constexpr std::string_view kLeaderboard = "Canvas/Leaderboard";
inline constexpr std::string_view kLeaderboardMode = "Canvas/Leaderboard/Card/Mode";
inline constexpr std::string_view kLeaderboardTabRow = "Canvas/Leaderboard/Card/Tabs";
inline std::string leaderboardTab(std::int32_t mode) {
    const modes::ModeInfo* row = modes::find(mode);
    return row != nullptr ? std::string(kLeaderboardTabRow) + "/" + row->key : std::string();
}
inline constexpr std::array<std::string_view, 3> kLeaderboardSpans = {
    "Canvas/Leaderboard/Card/Spans/All", "Canvas/Leaderboard/Card/Spans/Week",
    "Canvas/Leaderboard/Card/Spans/Today"};
inline constexpr std::string_view kLeaderboardList = "Canvas/Leaderboard/Card/List";
inline constexpr std::string_view kLeaderboardClose = "Canvas/Leaderboard/Card/Close";

// The dialog host (parent of every dialog window) and its dimming image. Each window is named
// "DialogWindow" and the number of its making (1, 2, ...); with one dialog at a time it is
// always "DialogWindow1". Each holds "Notice" and the buttons "Yes", "No" and "Ok".
inline constexpr std::string_view kDialogs = "Canvas/Dialogs";
// The keyboard cursor's outline, drawn over every screen but the advertisement card; switched
// off while it is not shown.
inline constexpr std::string_view kKeyboardCursor = "Canvas/KeyboardCursor";
inline constexpr std::string_view kDialogDim = "Canvas/Dialogs/Dim";
inline constexpr std::string_view kFirstDialog = "Canvas/Dialogs/DialogWindow1";

// The house advertisement card: a root canvas of its own, over everything while it shows.
inline constexpr std::string_view kHouseAd = "HouseAd";
inline constexpr std::string_view kHouseAdClose = "HouseAd/Frame/Close";
inline constexpr std::string_view kHouseAdTitle = "HouseAd/Frame/Title";
inline constexpr std::string_view kHouseAdPicture = "HouseAd/Frame/Picture";
inline constexpr std::string_view kHouseAdText = "HouseAd/Frame/Text";
inline constexpr std::string_view kHouseAdCountdown = "HouseAd/Frame/Countdown";

}  // namespace game_scene::paths
