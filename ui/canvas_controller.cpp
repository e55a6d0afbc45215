/*
 * Switches the interface between panels by pairing each panel change with a change of the screen
 * stack. The stack changes at once, while slides and fades run on as tasks that do one step and
 * then wait for the next frame. Because of that wait, the tasks hold handles and check them again
 * after it. Going back to the menu runs through startFadeOut, which records each fade so that
 * overlapping ones can tell which is the last. start registers the controller, so Instance is
 * usable only after it.
 */
#include "ui/canvas_controller.hpp"

#include <algorithm>
#include <vector>

#include "audio/audio_manager.hpp"
#include "audio/music_base.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_controller.hpp"
#include "persistence/settings_manager.hpp"
#include "services/google_play_game_services.hpp"
#include "ui/screen_stack_controller.hpp"

engine::Handle<CanvasController> CanvasController::instance;

namespace {

// The slide-in sets y to -1300 + 100 * step. With 14 steps the last is step 13, which gives -1300
// + 1300 = 0, the resting place. Change one of the three numbers and the others must follow, or
// the panel stops short of or beyond 0.
constexpr float kPopOutStart = -1300.0f;
constexpr float kPopOutStep = 100.0f;
constexpr int kPopOutSteps = 14;
// The slide away sets y to -120 * step for steps 0 to 11, so it ends at -1320, just below where
// the slide-in starts.
constexpr float kPopInStep = 120.0f;
constexpr int kPopInSteps = 12;
// Ten steps of 0.1 add up to one whole change of opacity, from 0 to 1 or back.
constexpr float kFadeStep = 0.1f;
constexpr int kFadeSteps = 10;

// The panel behind a field, or nullptr (logged) when the scene left it unset.
engine::LayoutRect* panelOf(const engine::Handle<engine::LayoutRect>& field, const char* name) {
    engine::LayoutRect* panel = field.get();
    if (panel == nullptr) {
        engine::logError(std::string("CanvasController: panel ") + name + " is not set");
    }
    return panel;
}

// Gives nullptr both for an unset panel and for a missing component, without logging; callers pass
// the result to enableIf or test it themselves.
template <class T>
T* componentOf(const engine::Handle<engine::LayoutRect>& panel) {
    engine::LayoutRect* rect = panel.get();
    return rect != nullptr ? rect->gameObject()->getComponent<T>() : nullptr;
}

// The sliding content of a panel, or nullptr (logged) when it has none.
engine::LayoutRect* contentOf(engine::LayoutRect& panel) {
    engine::LayoutRect* content = CanvasController::slidingContent(panel);
    if (content == nullptr) {
        engine::logError("CanvasController: panel " + panel.gameObject()->path() +
                         " has no sliding content");
    }
    return content;
}

ScreenStackController& screens() {
    return ScreenStackController::getInstance();
}

void playUi(UISoundType type) {
    AudioManager::Instance().PlayUiSound(type);
}

// An unset panel is skipped silently here, unlike in panelOf, which logs it.
void setActive(const engine::Handle<engine::LayoutRect>& panel, bool active) {
    if (engine::LayoutRect* rect = panel.get()) {
        rect->gameObject()->setActive(active);
    }
}

template <class T>
void enableIf(T* component, bool enabled) {
    if (component != nullptr) {
        component->setEnabled(enabled);
    }
}

}  // namespace

CanvasController& CanvasController::Instance() {
    return single_instance::requireLive(instance, instance_messages::CanvasController);
}

// Registers first, then reaches the menu by the same fade-out that ends a game, so the opening
// also gets the menu music and the sign-in.
void CanvasController::start() {
    instance = this;
    startFadeOut();
}

// The screen goes on the stack even when the panel is unset, so that fromSettings and
// HeadCanvasClose still find the entry they expect.
void CanvasController::toSettings() {
    if (auto* panel = panelOf(settingsPanel, "settingsPanel")) {
        popOutPanel(*panel);
    }
    screens().addStack(EnumScreen::SETTINGS);
}

void CanvasController::fromSettings() {
    if (auto* panel = panelOf(settingsPanel, "settingsPanel")) {
        popInPanel(*panel);
    }
    // Saved as soon as closing begins, without waiting for the slide to finish.
    SettingsManager::Instance().SaveSettings();
    screens().removeEqualsPop(EnumScreen::SETTINGS);
}

void CanvasController::toCredits() {
    if (auto* panel = panelOf(creditsPanel, "creditsPanel")) {
        popOutPanel(*panel);
    }
    screens().addStack(EnumScreen::CREDITS);
}

void CanvasController::fromCredits() {
    if (auto* panel = panelOf(creditsPanel, "creditsPanel")) {
        popInPanel(*panel);
    }
    screens().removeEqualsPop(EnumScreen::CREDITS);
}

void CanvasController::toHowToPlay() {
    if (auto* panel = panelOf(howToPlayPanel, "howToPlayPanel")) {
        // Undoes the setInteractable(false) of fromHowToPlay; without it a panel opened a second
        // time would take no taps.
        if (auto* group = panel->gameObject()->getComponent<engine::GroupOpacity>()) {
            group->setInteractable(true);
        }
        popOutPanel(*panel);
    }
    screens().addStack(EnumScreen::HOW_TO_PLAY);
}

void CanvasController::fromHowToPlay() {
    if (auto* panel = panelOf(howToPlayPanel, "howToPlayPanel")) {
        // The game's own panel takes no taps while it slides away: the next tap reaches what
        // it uncovers.
        if (auto* group = panel->gameObject()->getComponent<engine::GroupOpacity>()) {
            group->setInteractable(false);
        }
        popInPanel(*panel);
    }
    screens().removeEqualsPop(EnumScreen::HOW_TO_PLAY);
}

void CanvasController::toLeaderboard() {
    if (auto* panel = panelOf(leaderboardPanel, "leaderboardPanel")) {
        popOutPanel(*panel);
    }
    screens().addStack(EnumScreen::LEADERBOARD);
    playUi(UISoundType::show);
}

void CanvasController::fromLeaderboard() {
    if (auto* panel = panelOf(leaderboardPanel, "leaderboardPanel")) {
        popInPanel(*panel);
    }
    screens().removeEqualsPop(EnumScreen::LEADERBOARD);
    playUi(UISoundType::hide);
}

void CanvasController::toGameOver() {
    if (auto* panel = panelOf(gameovermenu_, "gameovermenu_")) {
        popOutPanel(*panel);
    }
    screens().addStack(EnumScreen::GAME_OVER);
    playUi(UISoundType::show);
}

// Switched off at once instead of sliding away, so no task is left running on the panel;
// fromGamePause does the same.
void CanvasController::fromGameOver() {
    if (auto* panel = panelOf(gameovermenu_, "gameovermenu_")) {
        switchPanelActivity(*panel, false);
    }
    screens().removeEqualsPop(EnumScreen::GAME_OVER);
    playUi(UISoundType::hide);
}

// The touch unit taken here must be given back once: by fromGamePause when the pause is closed, or
// by closeScreensOverGame when the screen is cleared away.
void CanvasController::toGamePause() {
    ColoredBallManager::Instance().addTouch();
    if (auto* panel = panelOf(game_pause_menu_, "game_pause_menu_")) {
        popOutPanel(*panel);
    }
    screens().addStack(EnumScreen::GAME_PAUSE);
    playUi(UISoundType::show);
}

void CanvasController::fromGamePause() {
    ColoredBallManager::Instance().decTouch();
    if (auto* panel = panelOf(game_pause_menu_, "game_pause_menu_")) {
        switchPanelActivity(*panel, false);
    }
    screens().removeEqualsPop(EnumScreen::GAME_PAUSE);
    playUi(UISoundType::hide);
}

// Undoes what FadeOutTask left behind: the panel inactive, its hit tester and canvas disabled, its
// opacity lowered. The hit tester is on from the start, so the panel can take taps while it is
// still fading in.
void CanvasController::toGamePanel() {
    setActive(mainmenu_, false);
    setActive(gamepanel_, true);
    enableIf(componentOf<engine::PointerHitTester>(gamepanel_), true);
    enableIf(componentOf<engine::Canvas>(gamepanel_), true);
    if (auto* group = componentOf<engine::GroupOpacity>(gamepanel_)) {
        startTask(FadeInTask(group));
    } else {
        engine::logError("CanvasController: the game panel has no group opacity");
    }
    // Clears leftovers before GAME is added, so that no old screen stays between this game and
    // whatever lies below it.
    closeScreensOverGame();
    screens().addStack(EnumScreen::GAME);
    single_instance::readPublished(MusicBase::Instance, "MusicBase").PlayBgm(0);
}

// Starts only the fade. Neither this nor FadeOutTask takes GAME off the screen stack;
// closeAllScreens does that.
void CanvasController::fromGamePanel() {
    startFadeOut();
}

void CanvasController::init() {
    startFadeOut();
}

// Runs the normal closing method of the top screen, with its slide, sound or saving. For MENU and
// NONE there is nothing to close.
void CanvasController::HeadCanvasClose() {
    switch (screens().getScreenHead()) {
        case EnumScreen::GAME:
            startFadeOut();
            break;
        case EnumScreen::SETTINGS:
            fromSettings();
            break;
        case EnumScreen::CREDITS:
            fromCredits();
            break;
        case EnumScreen::HOW_TO_PLAY:
            fromHowToPlay();
            break;
        case EnumScreen::GAME_OVER:
            fromGameOver();
            break;
        case EnumScreen::GAME_PAUSE:
            fromGamePause();
            break;
        case EnumScreen::LEADERBOARD:
            fromLeaderboard();
            break;
        case EnumScreen::MENU:
        case EnumScreen::NONE:
            break;
    }
}

// Works from the top down. With GAME, GAME_PAUSE and SETTINGS stacked in that order, settings is
// hidden and saved, then pause is hidden and its touch unit returned, and the loop stops at GAME.
// The loop relies on getScreenRemove taking off the entry it returns.
void CanvasController::closeScreensOverGame() {
    ScreenStackController& stack = screens();
    while (stack.getScreenHead() != EnumScreen::NONE && stack.getScreenHead() != EnumScreen::GAME) {
        switch (stack.getScreenRemove()) {
            case EnumScreen::SETTINGS:
                setActive(settingsPanel, false);
                // Hiding the panel directly bypasses fromSettings, so the save it would have done
                // is made here.
                SettingsManager::Instance().SaveSettings();
                break;
            case EnumScreen::CREDITS:
                setActive(creditsPanel, false);
                break;
            case EnumScreen::HOW_TO_PLAY:
                setActive(howToPlayPanel, false);
                break;
            case EnumScreen::LEADERBOARD:
                setActive(leaderboardPanel, false);
                break;
            case EnumScreen::GAME_OVER:
                setActive(gameovermenu_, false);
                break;
            case EnumScreen::GAME_PAUSE:
                ColoredBallManager::Instance().decTouch();
                setActive(game_pause_menu_, false);
                break;
            // The loop condition keeps GAME and NONE from getting here; MENU is taken off the
            // stack with no panel to hide.
            case EnumScreen::GAME:
            case EnumScreen::MENU:
            case EnumScreen::NONE:
                break;
        }
    }
}

// The inner call stops at a GAME entry, which is then removed so that the loop can go on with the
// screens below it. One pass is enough when nothing lies under the game.
void CanvasController::closeAllScreens() {
    ScreenStackController& stack = screens();
    while (stack.getScreenHead() != EnumScreen::NONE) {
        closeScreensOverGame();
        stack.removeEqualsPop(EnumScreen::GAME);
    }
}

// The panel is activated before its content is looked up, so a panel without sliding content still
// appears, only without the slide.
void CanvasController::popOutPanel(engine::LayoutRect& panel) {
    switchPanelActivity(panel, true);
    if (engine::LayoutRect* content = contentOf(panel)) {
        startTask(PopOutTask(content));
    }
}

// The panel stays active during the slide; PopInTask switches it off at the end.
void CanvasController::popInPanel(engine::LayoutRect& panel) {
    if (engine::LayoutRect* content = contentOf(panel)) {
        startTask(PopInTask(content));
    }
}

void CanvasController::switchPanelActivity(engine::LayoutRect& toSwitch, bool toEnabled) {
    engine::GameObject* object = toSwitch.gameObject();
    if (object == nullptr || object->name() == "DarkeningFilter") {
        return;
    }
    object->setActive(toEnabled);
}

engine::LayoutRect* CanvasController::slidingContent(engine::LayoutRect& panel) {
    engine::GameObject* root = panel.gameObject();
    if (root == nullptr) {
        return nullptr;
    }
    // The search includes the root itself, so entry 0 is the panel's own rectangle and entry 1 the
    // first one below it. A root with nothing below gives a list of one, hence nullptr.
    const std::vector<engine::LayoutRect*> rects =
        root->getComponentsInChildren<engine::LayoutRect>();
    return rects.size() >= 2 ? rects[1] : nullptr;
}

// Places the content at y = -1300, -1200 and so on up to 0, one position per frame. Positions are
// absolute, so the slide starts from the bottom wherever the content was before.
engine::Task CanvasController::PopOutTask(engine::Handle<engine::LayoutRect> content) {
    for (int step = 0; step < kPopOutSteps; ++step) {
        // The content can be destroyed during the wait between frames, so the handle is tested
        // before each use.
        if (!content) {
            co_return;
        }
        content->setAnchoredPosition({0.0f, kPopOutStart + kPopOutStep * static_cast<float>(step)});
        co_await engine::nextFrame();
    }
}

// Step 0 puts the content at 0, so the first visible movement comes with step 1, at -120. The
// panel is switched off one frame after the content reaches -1320.
engine::Task CanvasController::PopInTask(engine::Handle<engine::LayoutRect> content) {
    for (int step = 0; step < kPopInSteps; ++step) {
        if (!content) {
            co_return;
        }
        content->setAnchoredPosition({0.0f, -kPopInStep * static_cast<float>(step)});
        co_await engine::nextFrame();
    }
    if (!content) {
        co_return;
    }
    // The panel root is the content's parent; without a parent rectangle nothing is switched off.
    engine::GameObject* parent = content->gameObject()->parent();
    if (parent != nullptr && parent->rect() != nullptr) {
        switchPanelActivity(*parent->rect(), false);
    }
}

// Adds to the current opacity instead of setting it, so the end value depends on the start: only a
// group that begins at 0 arrives at 1 by these steps alone. fadeInMenuContent sets 0 first for
// that reason.
engine::Task CanvasController::FadeInTask(engine::Handle<engine::GroupOpacity> group) {
    for (int step = 0; step < kFadeSteps; ++step) {
        if (!group) {
            co_return;
        }
        group->setAlpha(group->alpha() + kFadeStep);
        co_await engine::nextFrame();
    }
}

// Fades the game panel out, then brings up the menu, its music and the sign-in. Everything after
// the loop runs without another wait, so the switch from game to menu happens within a single
// frame.
engine::Task CanvasController::FadeOutTask(engine::Handle<CanvasController> controller) {
    if (!controller) {
        co_return;
    }
    enableIf(controller->getComponent<engine::PointerHitTester>(), false);
    // Once the game screen starts to go, its buttons and balls take no more taps.
    enableIf(componentOf<engine::PointerHitTester>(controller->gamepanel_), false);
    const engine::Handle<engine::GroupOpacity> group =
        componentOf<engine::GroupOpacity>(controller->gamepanel_);
    // Leaving a game: the game fades out over the menu's background rather than over black.
    const engine::LayoutRect* menu = controller->mainmenu_.get();
    // Read before the fade, since the menu is switched on later in this task. An unset menu counts
    // as shown, which leaves out both the backdrop and the content's fade-in.
    const bool menuWasShown = menu == nullptr || menu->gameObject()->activeSelf();
    if (!menuWasShown) {
        if (engine::GameObject* backdrop = controller->menuBackdrop_.get()) {
            backdrop->setActive(true);
        }
    }
    // The ten frames pass even when the panel has no group opacity, so the menu still appears
    // after the same delay.
    for (int step = 0; step < kFadeSteps; ++step) {
        if (group) {
            group->setAlpha(group->alpha() - kFadeStep);
        }
        co_await engine::nextFrame();
    }
    // Ten waits lie between the first test and this one, and the controller may have been
    // destroyed meanwhile.
    if (!controller) {
        co_return;
    }
    setActive(controller->mainmenu_, true);
    // Comes right after the menu is switched on, with no wait between, so its content starts from
    // opacity 0 and is not seen in full for a frame.
    if (!menuWasShown) {
        controller->fadeInMenuContent();
    }
    setActive(controller->gamepanel_, false);
    enableIf(componentOf<engine::PointerHitTester>(controller->gamepanel_), false);
    enableIf(componentOf<engine::Canvas>(controller->gamepanel_), false);
    // Only the last running fade-out gives taps back to the root canvas; an earlier one leaves the
    // hit tester off for the others.
    if (!controller->otherFadeOutRunning()) {
        enableIf(controller->getComponent<engine::PointerHitTester>(), true);
    }
    single_instance::readPublished(MusicBase::Instance, "MusicBase").PlayBgm(1);
    GooglePlayGameServices::Instance().Signin();
}

// Finished fades are dropped before the new one is added, so the list does not grow with each
// return to the menu.
void CanvasController::startFadeOut() {
    std::erase_if(fadeOuts_, [](const engine::TaskHandle& fade) { return !fade.running(); });
    fadeOuts_.push_back(startTask(FadeOutTask(this)));
}

bool CanvasController::otherFadeOutRunning() const {
    // The fade-out asking is one of the running ones.
    return std::count_if(fadeOuts_.begin(), fadeOuts_.end(),
                         [](const engine::TaskHandle& fade) { return fade.running(); }) > 1;
}

void CanvasController::fadeInMenuContent() {
    if (engine::GameObject* backdrop = menuBackdrop_.get()) {
        backdrop->setActive(false);
    }
    if (engine::GroupOpacity* content = menuContent_.get()) {
        // One fade at a time, even when two fade-outs end together.
        menuFade_.stop();
        // FadeInTask adds 1 in total, so the content must start from 0, including when a stopped
        // fade left it partly visible.
        content->setAlpha(0.0f);
        menuFade_ = startTask(FadeInTask(content));
    }
}

void CanvasController::onApplicationQuit() {
    SaveController& saves = SaveController::getInstance();
    if (saves.SaveInfoClass() != nullptr) {
        return;
    }
    const EnumScreen head = ScreenStackController::getInstance().getScreenHead();
    // Only the top entry counts: GAME or GAME_PAUSE there means a game is under way, while with
    // GAME_OVER on top nothing is saved.
    if (head == EnumScreen::GAME || head == EnumScreen::GAME_PAUSE) {
        saves.SaveGame();
        // Written through at once, so the game survives however the process ends after this.
        GuardedPrefs::Save();
    }
}
