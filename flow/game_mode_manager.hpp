#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/game_enums.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "flow/game_recorder.hpp"

namespace engine {
class GameObject;
class LayoutRect;
class TextLabel;
}  // namespace engine

class BoostItem;
class ScreenStack;

// The game-flow controller: starts a game of a mode from scratch, continues a saved game or a
// lost one after a rewarded advertisement, restarts, pauses, leaves a game for the menu (saving
// it), watches the back key and the L key every frame and holds the boost item selected for the
// next tap. It owns no board rules; it calls the board, the score and time keepers, the saved
// game, the panels and the screen stack in a fixed order. Registers itself in its creation step.
class GameModeManager : public engine::Component {
  public:
    GameModeManager();

    // The registered controller; UnassignedInstanceError when none is live.
    static GameModeManager& Instance();
    // The registered controller, or nullptr when none is live (never raises).
    static GameModeManager* Registered() { return instance.get(); }

    // Set in the scene.
    engine::Handle<engine::GameObject> continueGamePanel;  // the menu's continue panel
    engine::Handle<engine::TextLabel> modeText;            // names the mode being played
    engine::Handle<engine::LayoutRect> scrollRectContent;  // content of the menu's mode list
    std::vector<engine::Handle<BoostItem>> items_;         // the item buttons of the game screen

    // Bound to the controls of the menu, pause and game-over screens.
    void StartPushColumnEasy();
    void StartPushColumnNormal();
    void StartPushColumnHard();
    void StartPushColumnTime();
    void continueGame();
    void restartGame();
    void PauseGame();
    void SaveToExitGame();
    void doBackMenuButton();
    void endGame();

    // Continues a lost game with its score and a fresh board (a watched rewarded advertisement).
    void AdContinueGame();

    // Selects, deselects or (with nullptr, after the board used it) consumes the selected item.
    void ActiveBoostItem(BoostItem* item);
    // The item selected for the next tap, or nullptr.
    BoostItem* GetActiveBoostItem() const;

    // Takes back the newest removal of this game: the board as it was just before it (with
    // the new columns of its push gone), the score, the seconds it added to the countdown and
    // the item it used. The undo button and key ask for it and spend an undo item when it
    // answers true. False, changing nothing, when nothing of this game is left to take back
    // (its first removal, or one from before a saved game was left), while balls move, while an
    // item is armed, or when the game is not what is on screen (paused, a dialog, game over).
    bool TakeBackRemoval();
    // The removals of this game that can be taken back (at most the board's stack of 20).
    std::size_t TakeBacks() const { return take_backs_.size(); }
    // Told by the board when a removal begins (before its points and seconds count), and by
    // the countdown what the removal's refill added.
    void RemovalBegins();
    void RemovalRefilled(std::int32_t seconds);
    // The undo button, which the undo key presses.
    BoostItem* UndoButton() const;
    GameModeType GetCurrentGameModeType() const { return current_game_mode_type_; }
    bool isContinuePanelVisible() const;

    // Shows the game screen, stores and names the mode, sets its type and tells the board. `mode`
    // must be a mode of the table; another value is stored all the same and then refused with
    // std::out_of_range.
    void InitGameLevel(std::int32_t mode);
    // A new game of `mode`, in the fixed order of steps.
    void InitGameModeFromScratch(std::int32_t mode);
    // A new game of `mode` whose first board is drawn from `identity.seed` and whose ranking
    // row is kept under `identity.id` (a game a score service asked for).
    void StartSeededGame(std::int32_t mode, GameIdentity identity);
    // Empties the screen stack and fades back to the menu.
    void backToMenu();

  protected:
    void awake() override;
    void start() override;
    void update() override;
    // The per-frame check reads keys only.
    bool updatesWithoutInput() const override { return false; }

  private:
    // The screen stack, reached through the flow's links. It is taken (and so created) when the
    // controller is constructed; it is asked for again at each use, so a test that starts the
    // stack afresh leaves nothing stale.
    static ScreenStack& mScreenStack();
    // Unlocks every item button and leaves no item selected.
    void deselectItem();

    engine::Handle<BoostItem> active_item_;
    // What a removal changed besides the board, newest last, one per board on the board's
    // stack of earlier boards.
    struct TakeBack {
        std::int32_t score = 0;          // before it
        std::int32_t refill = 0;         // seconds it added to the countdown
        ItemType used = ItemType::None;  // the item it used
    };
    std::vector<TakeBack> take_backs_;
    GameModeType current_game_mode_type_ = GameModeType::GameModeType_None;

    static engine::Handle<GameModeManager> instance;
};
