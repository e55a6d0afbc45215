/*
 * Drives the scene from a list of recorded events. Each update turns the engine's frame count into
 * a game frame and hands the events due by then, in list order, through apply to play, which calls
 * the managers, buttons and balls of the running game. The stored countdown is kept stopped, so
 * seconds pass by tick events. The start event has to come before the moves, since they look up
 * balls on the current board.
 */
#include "scene/record_replay.hpp"

#include <tuple>

#include "board/ball_grid_colours.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/runtime.hpp"
#include "engine/time.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "flow/game_recorder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "scene/scene_paths.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

// Returns the first live button of that kind, or null when no flow manager is registered or no
// item matches, so callers test the result. The pointer is borrowed from the manager's handle.
BoostItem* itemButton(ItemType kind) {
    GameModeManager* flow = GameModeManager::Registered();
    if (flow == nullptr) {
        return nullptr;
    }
    for (const engine::Handle<BoostItem>& item : flow->items_) {
        if (BoostItem* button = item.get();
            button != nullptr && button->GetBoostItemType() == kind) {
            return button;
        }
    }
    return nullptr;
}

}  // namespace

// Does nothing while no limit manager is registered. It is called again after a start and after a
// continue, so that a countdown begun by either does not run beside the tick events.
void RecordReplay::holdCountdown() {
    if (LimitManager* limit = LimitManager::Registered()) {
        limit->StopCountdown();
    }
}

void RecordReplay::update() {
    if (!started_) {
        // The menu is up (its fade in over) and takes taps: the recorded game starts now.
        engine::Runtime* runtime = engine::Runtime::current();
        const engine::GameObject* menu =
            runtime != nullptr ? runtime->scene().find(game_scene::paths::kMenu) : nullptr;
        // The order of the tests matters: menuFrames_ grows only in updates where the menu is
        // active, so the 15th such update is the first that can pass. An empty record never
        // starts, and done() is already true for it.
        if (menu == nullptr || !menu->activeInHierarchy() || ++menuFrames_ < kMenuFrames ||
            ScreenStackController::getInstance().getScreenHead() != EnumScreen::NONE ||
            record_.events.empty()) {
            return;
        }
        // There is no return after this block, so events of frame 0 play in this same update.
        started_ = true;
        startFrame_ = engine::Time::frameCount();
        GameRecorder::Instance().rankNothing();
    }
    // With frameBase_ at 0 and a start at engine frame 500, an event of frame 12 plays at engine
    // frame 512.
    const std::int64_t frame = frameBase_ + engine::Time::frameCount() - startFrame_;
    // Several events may be due at once, and skipped frames are caught up here. The list must be
    // ordered by frame, as a later event at next_ holds back those behind it. The index moves on
    // before apply runs, so a failing event is not tried again.
    while (next_ < record_.events.size() && record_.events[next_].frame <= frame) {
        apply(record_.events[next_++]);
    }
}

void RecordReplay::apply(const records::Event& e) {
    try {
        play(e);
    } catch (const std::exception& error) {
        engine::logError(std::string("replay: an event could not be played: ") + error.what());
    }
}

void RecordReplay::play(const records::Event& e) {
    using K = records::EventKind;
    GameModeManager& flow = GameModeManager::Instance();
    switch (e.kind) {
        case K::start:
            flow.StartSeededGame(record_.mode, {e.seed, record_.gameId});
            holdCountdown();
            return;
        case K::group:
        case K::bomb:
        case K::row: {
            const core::Cell cell = records::cellOf(e.cell);
            const BallGrid* grid = ColoredBallManager::Instance().CurrentBalls();
            ColoredBall* ball = grid != nullptr ? (*grid)[static_cast<std::size_t>(cell.column)]
                                                         [static_cast<std::size_t>(cell.row)]
                                                             .get()
                                                : nullptr;
            // An empty cell drops the whole move before any item is armed.
            if (ball == nullptr) {
                return;
            }
            // Bomb and row moves differ from a group move only by the item armed before the tap. A
            // button that is already active is not clicked a second time.
            if (e.kind != K::group) {
                BoostItem* button =
                    itemButton(e.kind == K::bomb ? ItemType::Bomb : ItemType::Horizontal);
                if (button != nullptr && flow.GetActiveBoostItem() != button) {
                    button->OnClick();
                }
            }
            ball->ballClicked();
            return;
        }
        case K::reward:
            if (BoostItem* button =
                    itemButton(e.item == 0 ? ItemType::Bomb : ItemType::Horizontal)) {
                button->AdWatchReward(e.watched);
            }
            return;
        case K::tick:
            if (LimitManager* limit = LimitManager::Registered()) {
                // The recorder hears of the tick before the value drops, and the game-over check
                // comes last so that it sees the lowered value.
                GameRecorder::Instance().tick(e.heldFrames);
                limit->DecreaseValue(1);
                limit->CheckGameOver();
            }
            return;
        case K::hold:
            GameRecorder::Instance().countdownHeld(true);
            return;
        case K::release:
            GameRecorder::Instance().countdownHeld(false);
            return;
        case K::undo:
            if (BoostItem* button = itemButton(ItemType::Undo)) {
                button->OnClick();
            }
            return;
        case K::keyL:
            // The recorder learns the cause before gameOver runs; giveUp below keeps the same
            // order.
            GameRecorder::Instance().keyL();
            GameOverScript::Instance().gameOver();
            return;
        case K::giveUp:
            GameRecorder::Instance().giveUp();
            GameOverScript::Instance().gameOver();
            return;
        case K::continued:
            // The seed has to be in place before the continue that follows.
            GameRecorder::Instance().setNextBoardSeed(e.seed);
            flow.AdContinueGame();
            holdCountdown();
            return;
        case K::leave: {
            // The board stays as it was saved; the replay goes on with the resume.
            const ColoredBallManager& board = ColoredBallManager::Instance();
            if (board.CurrentBalls() != nullptr) {
                GameRecorder::Instance().left(ScoreManager::Instance().Score(),
                                              core::boardOf(board.colours()));
            }
            return;
        }
        case K::resume: {
            core::ItemStock held;
            // The order is bomb, row, undo in both arrays, with one flag bit each: rewardFlags 5
            // marks the bomb and undo rewards as taken and leaves the row's free.
            held.counts = {e.bombs, e.rows, e.undos};
            held.rewardTaken = {(e.rewardFlags & 1) != 0, (e.rewardFlags & 2) != 0,
                                (e.rewardFlags & 4) != 0};
            GameRecorder::Instance().resumeInPlace(e.seed, held);
            const std::pair<ItemType, std::int32_t> counts[] = {{ItemType::Bomb, e.bombs},
                                                                {ItemType::Horizontal, e.rows}};
            // Only bombs and rows are written to the preferences; the undo count goes to the
            // recorder alone. A reward not taken has its key deleted rather than set to 0, and the
            // button is refreshed after both keys are settled.
            for (const auto& [kind, count] : counts) {
                GuardedPrefs::SetInt(BoostItem::CountKey(kind), count);
                const bool taken = (e.rewardFlags & (kind == ItemType::Bomb ? 1 : 2)) != 0;
                if (taken) {
                    GuardedPrefs::SetInt(BoostItem::RewardKey(kind), 1);
                } else {
                    GuardedPrefs::DeleteKey(BoostItem::RewardKey(kind));
                }
                if (BoostItem* button = itemButton(kind)) {
                    button->UpdateItem();
                }
            }
            return;
        }
    }
}
