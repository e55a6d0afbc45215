#pragma once

#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"
#include "flow/game_screens.hpp"

namespace engine {
class GameObject;
class GroupOpacity;
class LayoutRect;
}  // namespace engine

// Owns the panels of the interface and every change between them. The settings, credits, pause
// and game-over panels slide in from below (pop out, 14 steps of 100 units) and the settings and
// credits panels slide away (pop in, 12 steps of 120 units); the game panel fades in and out in
// ten steps of 0.1. Everything is counted in frames, one step per frame, no easing. Keeps the
// screen stack in step, plays the show/hide sounds, switches the music between menu and game,
// asks for a game-services sign-in whenever the menu is reached, and saves a game in progress when
// the application quits. Lives on the root canvas (whose pointer hit-tester the fade-out switches
// off while it runs). Registers itself in its start step and opens on the menu.
class CanvasController : public engine::Component, public GameScreens {
  public:
    // The registered controller; UnassignedInstanceError when none is live.
    static CanvasController& Instance();

    // Panel roots, set in the scene. The sliding content of a panel is the first rectangle below
    // its root. The game panel also carries a GroupOpacity, a Canvas and a PointerHitTester.
    engine::Handle<engine::LayoutRect> gameovermenu_;
    engine::Handle<engine::LayoutRect> mainmenu_;
    engine::Handle<engine::LayoutRect> gamepanel_;
    engine::Handle<engine::LayoutRect> game_pause_menu_;
    engine::Handle<engine::LayoutRect> settingsPanel;
    engine::Handle<engine::LayoutRect> creditsPanel;
    // The how-to-play panel; it slides like the settings and credits.
    engine::Handle<engine::LayoutRect> howToPlayPanel;
    // Optional, set in the scene: the menu's background alone, shown under the game panel while
    // it fades out, and the group of the menu's content, which then fades in over it.
    engine::Handle<engine::GameObject> menuBackdrop_;
    engine::Handle<engine::GroupOpacity> menuContent_;
    engine::Handle<engine::LayoutRect> leaderboardPanel;

    void toSettings();
    void fromSettings();
    void toCredits();
    void fromCredits();
    void toHowToPlay();
    void fromHowToPlay();
    // The leaderboard screen slides in and away as the credits do.
    void toLeaderboard();
    void fromLeaderboard();
    void toGameOver() override;
    void fromGameOver() override;
    void toGamePause() override;
    void fromGamePause();
    void toGamePanel() override;
    void fromGamePanel() override;
    // Starts the fade-out to the menu (nothing in the game calls it).
    void init();
    // Closes whatever screen is on top of the screen stack.
    void HeadCanvasClose() override;
    // Close the screens on top of the stack, at once and without sounds, down to the game screen
    // (closeScreensOverGame) or all of them, emptying the stack (closeAllScreens); the pause
    // screen gives back its touch unit. A game starts, and the menu returns, with nothing left
    // open from before (the L key ends a game over whatever screen is showing).
    void closeScreensOverGame();
    void closeAllScreens() override;
    void InitAds() {}

    // Building blocks.
    void popOutPanel(engine::LayoutRect& panel);
    void popInPanel(engine::LayoutRect& panel);
    // Sets the object active or inactive, except an object named "DarkeningFilter".
    static void switchPanelActivity(engine::LayoutRect& toSwitch, bool toEnabled);
    // The first rectangle below the panel's root (inactive objects included), or nullptr.
    static engine::LayoutRect* slidingContent(engine::LayoutRect& panel);

    // The frame tasks, started on this controller.
    static engine::Task PopOutTask(engine::Handle<engine::LayoutRect> content);
    static engine::Task PopInTask(engine::Handle<engine::LayoutRect> content);
    static engine::Task FadeInTask(engine::Handle<engine::GroupOpacity> group);
    static engine::Task FadeOutTask(engine::Handle<CanvasController> controller);

  protected:
    void start() override;
    // The quit handler: saves a game in progress unless a saved game is already held in memory.
    void onApplicationQuit() override;

  private:
    void startFadeOut();
    // After a fade-out that switched the menu on: the backdrop goes and the content fades in.
    void fadeInMenuContent();

    engine::TaskHandle menuFade_;

    // The fade-outs started, so that one that ends while a later one still runs (the menu asked
    // for again during a fade) leaves the root canvas closed to taps until the last has ended.
    std::vector<engine::TaskHandle> fadeOuts_;
    bool otherFadeOutRunning() const;

    static engine::Handle<CanvasController> instance;
};
