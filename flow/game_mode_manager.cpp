#include "flow/game_mode_manager.hpp"

#include <stdexcept>
#include <string>

#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "common/instance_messages.hpp"
#include "common/mode_keys.hpp"
#include "common/modes.hpp"
#include "common/single_instance.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/text_label.hpp"
#include "flow/boost_item.hpp"
#include "flow/flow_links.hpp"
#include "flow/game_over_script.hpp"
#include "flow/game_recorder.hpp"
#include "flow/high_score_holder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_controller.hpp"

engine::Handle<GameModeManager> GameModeManager::instance;

namespace {
using mode_keys::kCurrentMode;
using mode_keys::kPreviousMode;

// Ends the countdown of the game being left or replaced, when there is a time keeper at all.
void stopCountdown() {
    if (LimitManager* limit = LimitManager::Registered()) {
        limit->StopCountdown();
    }
}
}  // namespace

GameModeManager::GameModeManager() {
    // Before the scene has linked the layers there is no stack to take yet.
    if (flowLinks().screenStack) {
        mScreenStack();
    }
}

GameModeManager& GameModeManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::GameModeManager);
}

ScreenStack& GameModeManager::mScreenStack() {
    return flowLinks().screenStack();
}

void GameModeManager::awake() {
    instance = this;
}

void GameModeManager::start() {
    SaveController& saved = SaveController::getInstance();
    saved.loadGame();
    if (saved.HaveContinueGame()) {
        if (engine::GameObject* panel = continueGamePanel.get()) {
            panel->setActive(true);
        }
        const std::int32_t mode = saved.SaveInfoClass()->current_level_;
        GuardedPrefs::SetInt(kCurrentMode, mode);
        GuardedPrefs::SetInt(kPreviousMode, mode);
    }
    // The consent stands revoked after every start.
    flowLinks().settleAdConsent();
}

void GameModeManager::update() {
    if (engine::Input::keyDown(engine::Key::Escape)) {
        mScreenStack().doBackStackScreen();
        return;
    }
    // A window that is hidden or loses the focus pauses a running game as the back key would;
    // on any other screen (the menu, a panel, the pause screen itself) nothing changes.
    if (engine::Input::focusLost() && mScreenStack().getScreenHead() == EnumScreen::GAME) {
        mScreenStack().doBackStackScreen();
        return;
    }
    if (engine::Input::keyDown(engine::Key::L)) {
        GameRecorder::Instance().keyL();
        GameOverScript::Instance().gameOver();
    }
    // The undo key presses the undo button (which offers more when none are held).
    if (engine::Input::keyDown(engine::Key::Undo) &&
        mScreenStack().getScreenHead() == EnumScreen::GAME) {
        if (BoostItem* undo = UndoButton()) {
            undo->OnClick();
        }
    }
}

BoostItem* GameModeManager::UndoButton() const {
    for (const engine::Handle<BoostItem>& button : items_) {
        BoostItem* b = button.get();
        if (b != nullptr && b->GetBoostItemType() == ItemType::Undo) {
            return b;
        }
    }
    return nullptr;
}

void GameModeManager::RemovalBegins() {
    ColoredBallManager& board = ColoredBallManager::Instance();
    // The board's stack has just taken the board before this removal: a stack of one is a
    // board begun afresh, with nothing of an earlier one to come back.
    if (board.PreviousBall().size() <= 1) {
        take_backs_.clear();
    }
    const BoostItem* armed = active_item_.get();
    take_backs_.push_back({ScoreManager::Instance().Score(), 0,
                           armed != nullptr ? armed->GetBoostItemType() : ItemType::None});
    if (take_backs_.size() > static_cast<std::size_t>(ColoredBallManager::STACK_SIZE)) {
        take_backs_.erase(take_backs_.begin());
    }
}

void GameModeManager::RemovalRefilled(std::int32_t seconds) {
    if (!take_backs_.empty()) {
        take_backs_.back().refill += seconds;
    }
}

bool GameModeManager::TakeBackRemoval() {
    ColoredBallManager& board = ColoredBallManager::Instance();
    if (take_backs_.empty() || take_backs_.size() != board.PreviousBall().size() || active_item_ ||
        mScreenStack().getScreenHead() != EnumScreen::GAME || flowLinks().dialogOpen()) {
        return false;
    }
    if (!board.TakeBackRemoval()) {
        return false;
    }
    const TakeBack back = take_backs_.back();
    take_backs_.pop_back();
    ScoreManager::Instance().SetValue(back.score);
    if (back.refill > 0) {
        LimitManager& limit = LimitManager::Instance();
        // The seconds the removal added go; the countdown keeps at least one.
        limit.SetValue(std::max(1, limit.RemainingTime() - back.refill));
    }
    for (const engine::Handle<BoostItem>& button : items_) {
        BoostItem* b = button.get();
        if (b != nullptr && back.used != ItemType::None && b->GetBoostItemType() == back.used) {
            b->IncItemCount(1);
        }
    }
    return true;
}

void GameModeManager::StartPushColumnEasy() {
    InitGameModeFromScratch(0);
}

void GameModeManager::StartPushColumnNormal() {
    InitGameModeFromScratch(1);
}

void GameModeManager::StartPushColumnHard() {
    InitGameModeFromScratch(2);
}

void GameModeManager::StartPushColumnTime() {
    InitGameModeFromScratch(3);
}

void GameModeManager::InitGameLevel(std::int32_t mode) {
    flowLinks().screens().toGamePanel();
    GuardedPrefs::SetInt(kCurrentMode, mode);
    const modes::ModeInfo* row = modes::find(mode);
    if (row == nullptr) {
        throw std::out_of_range("InitGameLevel: no mode " + std::to_string(mode));
    }
    if (engine::TextLabel* label = modeText.get()) {
        label->setText(texts::get(row->title));
    }
    current_game_mode_type_ = row->type;
    // Every start, continue and restart begins a game of its own: nothing before it comes back.
    take_backs_.clear();
    // The board takes its colours from the mode when it is next filled.
    ColoredBallManager::Instance().SetMode(mode);
}

void GameModeManager::InitGameModeFromScratch(std::int32_t mode) {
    // A countdown left from the game before (paused, or ended by another way) must not run on.
    stopCountdown();

    flowLinks().screens().fromGameOver();
    for (const engine::Handle<BoostItem>& item : items_) {
        if (BoostItem* button = item.get()) {
            button->ResetItemCount();
        }
    }
    InitGameLevel(mode);
    // Seeds the board and begins the game's record before anything of the game runs.
    GameRecorder::Instance().beginGame(mode);
    ScoreManager::Instance().ResetScore();

    LimitManager& limit = LimitManager::Instance();
    limit.ResetLimitTime(false);
    if (current_game_mode_type_ == GameModeType::GameModeType_TimeAttack) {
        limit.ShowLimitTime();
        limit.OnStartGame();
    } else {
        limit.HideLimitTime();
    }

    ColoredBallManager::Instance().clearScreen();
    MiddlePanelManager::Instance().RudeSpawn();
}

void GameModeManager::StartSeededGame(std::int32_t mode, GameIdentity identity) {
    GameRecorder::Instance().setNextGame(identity);
    InitGameModeFromScratch(mode);
}

void GameModeManager::continueGame() {
    engine::logInfo("continueGame");
    SaveController& saved = SaveController::getInstance();
    if (saved.SaveInfoClass() == nullptr) {
        engine::logInfo("saveInfo null");
        return;
    }
    // A copy: the saved game is deleted below, after the board has been rebuilt from it.
    const SaveInfo info = *saved.SaveInfoClass();

    InitGameLevel(info.current_level_);
    engine::logInfo("continueGame level " + std::to_string(info.current_level_));
    engine::logInfo("continueGame ballinfos " + std::to_string(info.current_balls_.size()) + " / " +
                    std::to_string(info.current_balls_[0].size()));
    ScoreManager::Instance().SetValue(info.scores_);

    // A saved game is never a Time game: no countdown and no time label, whatever the game
    // before left behind.
    LimitManager& limit = LimitManager::Instance();
    limit.StopCountdown();
    limit.HideLimitTime();

    // The saved game's record goes on, its new columns drawn from a seed of their own; the
    // items are the ones held now (a game played meanwhile may have changed them).
    core::ItemStock held;
    for (const ItemType kind : {ItemType::Bomb, ItemType::Horizontal, ItemType::Undo}) {
        const auto at =
            static_cast<std::size_t>(kind == ItemType::Bomb         ? core::ItemKind::Bomb
                                     : kind == ItemType::Horizontal ? core::ItemKind::Row
                                                                    : core::ItemKind::Undo);
        held.counts[at] = GuardedPrefs::GetInt(BoostItem::CountKey(kind), 0);
        held.rewardTaken[at] = GuardedPrefs::GetInt(BoostItem::RewardKey(kind), 0) != 0;
    }
    core::Board savedBoard;
    for (std::size_t x = 0; x < info.current_balls_.size(); ++x) {
        for (std::size_t y = 0; y < info.current_balls_[x].size(); ++y) {
            if (const auto& cell = info.current_balls_[x][y]) {
                savedBoard.set({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)},
                               cell->color_);
            }
        }
    }
    GameRecorder::Instance().resumeSaved(saved.SaveRecord(), held, info.scores_, savedBoard);
    ColoredBallManager::Instance().InitBalls();
    MiddlePanelManager::Instance().RudeSpawn(info.current_balls_);
    saved.reset();
    flowLinks().showInterstitial();
}

void GameModeManager::AdContinueGame() {
    engine::logInfo("AdContinueGame");
    flowLinks().screens().fromGameOver();
    InitGameLevel(GuardedPrefs::GetInt(kCurrentMode, modes::kDefaultMode));
    ScoreManager& score = ScoreManager::Instance();
    score.SetValue(score.Score());
    // The fresh board has a seed of its own, kept in the game's record.
    GameRecorder::Instance().continueAfterAd();
    if (current_game_mode_type_ == GameModeType::GameModeType_TimeAttack) {
        LimitManager& limit = LimitManager::Instance();
        limit.ResetLimitTime(true);
        limit.ShowLimitTime();
        limit.OnStartGame();
    }
    ColoredBallManager::Instance().InitBalls();
    MiddlePanelManager::Instance().RudeSpawn();
}

void GameModeManager::restartGame() {
    flowLinks().screens().HeadCanvasClose();
    InitGameModeFromScratch(GuardedPrefs::GetInt(kCurrentMode, modes::kDefaultMode));
}

void GameModeManager::PauseGame() {
    flowLinks().screens().toGamePause();
}

void GameModeManager::SaveToExitGame() {
    SaveController::getInstance().SaveGame();
    HighScoreHolder::Instance().updateHighScore(
        ScoreManager::Instance().Score(),
        GuardedPrefs::GetInt(kCurrentMode, modes::kDefaultScoreMode));
    doBackMenuButton();
}

void GameModeManager::doBackMenuButton() {
    flowLinks().screens().HeadCanvasClose();
    backToMenu();
}

void GameModeManager::endGame() {
    doBackMenuButton();
}

void GameModeManager::backToMenu() {
    // Leaving the game screen ends its countdown at once, not only when the fade has switched
    // the game panel off.
    stopCountdown();
    // A game left without a save (a Time game) is over for good: no later L press ranks it.
    GameRecorder::Instance().leftToMenu();

    // Closes whatever is still open over the game (each screen's own way back is not taken).
    flowLinks().screens().closeAllScreens();
    if (engine::LayoutRect* content = scrollRectContent.get()) {
        content->setAnchoredPosition({0.0f, content->anchoredPosition().y});
    }
    GuardedPrefs::SetInt(kPreviousMode, GuardedPrefs::GetInt(kCurrentMode, modes::kDefaultMode));
    flowLinks().screens().fromGamePanel();
    if (engine::GameObject* panel = continueGamePanel.get()) {
        panel->setActive(SaveController::getInstance().HaveContinueGame());
    }
}

void GameModeManager::ActiveBoostItem(BoostItem* item) {
    BoostItem* selected = active_item_.get();
    if (item == nullptr) {
        // The board has just used the selected item.
        if (selected != nullptr) {
            selected->DecItemCount();
        }
        deselectItem();
        return;
    }
    if (selected == nullptr) {
        item->ActiveItem();
        item->ShowArmed(true);
        for (const engine::Handle<BoostItem>& button : items_) {
            BoostItem* b = button.get();
            if (b != nullptr && b != item) {
                b->LockItem();
            }
        }
        active_item_ = item;
        return;
    }
    if (selected == item) {
        deselectItem();
    }
    // Another item while one is selected: nothing (the other buttons are locked).
}

void GameModeManager::deselectItem() {
    for (const engine::Handle<BoostItem>& button : items_) {
        if (BoostItem* b = button.get()) {
            b->ShowArmed(false);
            b->UnlockItem();
        }
    }
    active_item_.reset();
}

BoostItem* GameModeManager::GetActiveBoostItem() const {
    return active_item_.get();
}

bool GameModeManager::isContinuePanelVisible() const {
    const engine::GameObject* panel = continueGamePanel.get();
    return panel != nullptr && panel->activeSelf();
}
