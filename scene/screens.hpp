#pragma once

#include "engine/math.hpp"
#include "scene/art.hpp"

namespace engine {
class GameObject;
class Scene;
}  // namespace engine
class RankingListController;

// The screens of the game as object trees under the root canvas. They hold widgets only; the
// managers and the button handlers are added afterwards (scene/wiring.hpp), by path.
namespace game_scene {

struct ScreenContext {
    const SceneArt& art;
    engine::Vec2 canvas;  // canvas size
    float scale;          // designScale(canvas)
};

// The menu's background alone ("MenuBackdrop", off), drawn under everything while a game fades
// out to the menu.
engine::GameObject& buildMenuBackdrop(const ScreenContext& ctx, engine::GameObject& canvas);
// The main menu ("Menu"): title, continue panel, four mode buttons with best scores, settings,
// credits and quit.
engine::GameObject& buildMenu(const ScreenContext& ctx, engine::GameObject& canvas);
// The game panel ("Game"): top bar (pause, mode, score, time), the board panel, bottom strip.
// It carries its own group opacity, nested canvas and hit-tester, all off at load.
engine::GameObject& buildGamePanel(const ScreenContext& ctx, engine::GameObject& canvas);
// The panels that slide over the others ("Settings", "Credits", "Pause", "GameOver"): a
// dimming root whose first child is the card that slides. Inactive at load.
engine::GameObject& buildSettingsPanel(const ScreenContext& ctx, engine::GameObject& canvas);
engine::GameObject& buildCreditsPanel(const ScreenContext& ctx, engine::GameObject& canvas);
// The how-to-play panel ("HowToPlay"): four illustrated pages, dots, previous, next and close.
engine::GameObject& buildHowToPlayPanel(const ScreenContext& ctx, engine::GameObject& canvas);
engine::GameObject& buildPausePanel(const ScreenContext& ctx, engine::GameObject& canvas);
engine::GameObject& buildGameOverPanel(const ScreenContext& ctx, engine::GameObject& canvas);
// The leaderboard screen of the local game services ("Leaderboard"): the mode, a tab per mode,
// the ranking list and a close button. Inactive at load.
engine::GameObject& buildLeaderboardPanel(const ScreenContext& ctx, engine::GameObject& canvas);
// The house advertisement ("HouseAd", off): a root canvas of its own, after the game's, with a
// full-screen card holding the advertisement's "Tag", "Close" button, "Title", "Picture",
// "Text" and "Countdown" in its "Frame".
engine::GameObject& buildHouseAdCard(const ScreenContext& ctx, engine::Scene& scene);
// The dialog host ("Dialogs") with its dimming image ("Dim", off).
engine::GameObject& buildDialogHost(const ScreenContext& ctx, engine::GameObject& canvas);

// A ranking list `size` large (design units) in a rounded frame (`name` + "Frame") under a
// heading of its columns (`name` + "Heading"), `fromTop` below the top of `parent`: the object
// `name` with the scroll list, its clipping rectangle, its data source (returned) and the notice
// shown while it has no rows ("Empty").
RankingListController& addRankingList(const ScreenContext& ctx, engine::GameObject& parent,
                                      const char* name, float fromTop, engine::Vec2 size);
// The keyboard cursor's outline ("KeyboardCursor"), drawn over every screen but the
// advertisement card: a gold frame with a dark inner edge, seen on any ball and any button.
// Starts switched off.
engine::GameObject& buildKeyboardCursor(const ScreenContext& ctx, engine::GameObject& canvas);

// A dimming panel root over the whole canvas, inactive, holding the card that slides in.
engine::GameObject& addSlidingPanel(const ScreenContext& ctx, engine::GameObject& canvas,
                                    const char* name, engine::Vec2 cardSize,
                                    engine::GameObject** card);

}  // namespace game_scene
