/*
 * Connects the board, saving and flow code to the managers that serve them by filling three tables
 * of callbacks: BoardLinks, PersistenceLinks and FlowLinks. Filling a table only stores functions;
 * the managers are looked up when a callback runs, so what it reaches is whatever is registered at
 * that moment. Some lookups give a pointer that may be null, and those callbacks then do nothing
 * or return an empty answer. The others take a reference and have no such fallback. The tables
 * must be filled before code calls through them.
 */
#include "scene/layer_links.hpp"

#include "audio/music_base.hpp"
#include "board/ball_grid_colours.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "flow/boost_item.hpp"
#include "flow/flow_links.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "flow/game_recorder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/persistence_links.hpp"
#include "persistence/save_controller.hpp"
#include "pools/pool_manager.hpp"
#include "services/ad_interstitial.hpp"
#include "services/ad_rewarded_video.hpp"
#include "services/advertising_package.hpp"
#include "services/google_play_game_services.hpp"
#include "services/leaderboard_manager.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace game_scene {
namespace {

// Shared by the board's and the saving code's tables, so both judge the mode by the same test. It
// asks the manager at each call, so a change of mode needs no new linking.
bool timeAttackInPlay() {
    return GameModeManager::Instance().GetCurrentGameModeType() ==
           GameModeType::GameModeType_TimeAttack;
}

void linkBoard() {
    BoardLinks& board = boardLinks();
    board.timeAttack = timeAttackInPlay;
    board.addTime = [](std::int32_t seconds) {
        // Reports the change in the remaining time, not the seconds asked for: if the counter goes
        // from 58 to 60, the flow is told 2 even when `seconds` was 5. The first reading must
        // therefore come before the increase.
        LimitManager& limit = LimitManager::Instance();
        const std::int32_t before = limit.RemainingTime();
        limit.IncreaseValue(seconds);
        if (GameModeManager* flow = GameModeManager::Registered()) {
            flow->RemovalRefilled(limit.RemainingTime() - before);
        }
    };
    board.removalBegins = [] {
        if (GameModeManager* flow = GameModeManager::Registered()) {
            flow->RemovalBegins();
        }
    };
    board.addScore = [](std::int32_t points) { ScoreManager::Instance().IncreaseValue(points); };
    board.gameOver = [] { GameOverScript::Instance().gameOver(); };
    // An empty optional means that no item is armed, so callers need no special item type for that
    // case.
    board.armedItem = []() -> std::optional<ItemType> {
        const BoostItem* item = GameModeManager::Instance().GetActiveBoostItem();
        if (item == nullptr) {
            return std::nullopt;
        }
        return item->GetBoostItemType();
    };
    board.disarmItem = [] { GameModeManager::Instance().ActiveBoostItem(nullptr); };
    board.movePlayed = [](const core::Move& move) { GameRecorder::Instance().move(move); };
    // Null when there is no pool, and otherwise whatever the pool hands out; the caller has to
    // check it.
    board.takeBall = []() -> ColoredBall* {
        PoolManager* pool = PoolManager::Instance.get();
        return pool != nullptr ? pool->GetBall() : nullptr;
    };
    board.playEffect = [](EffectType kind, engine::GameObject* parent, engine::Vec2 position) {
        if (PoolManager* pool = PoolManager::Instance.get()) {
            pool->GetEffect(kind, parent, position);
        }
    };
}

void linkPersistence() {
    PersistenceLinks& persistence = persistenceLinks();
    persistence.timeAttack = timeAttackInPlay;
    persistence.boardToSave = []() -> std::optional<BallInfoGrid> {
        ColoredBallManager& board = ColoredBallManager::Instance();
        // A removal's push may still be due: the saved board is the one the game shows once it
        // has run, not one with an emptied column that nothing would close.
        board.finishPendingPush();
        // Read only after the push above has finished, so the grid includes its result. Without a
        // grid the answer is empty rather than an empty board.
        const BallGrid* grid = board.CurrentBalls();
        if (grid == nullptr) {
            return std::nullopt;
        }
        return SaveController::generateBallInfo(*grid);
    };
    persistence.score = [] { return ScoreManager::Instance().Score(); };
    persistence.recordToSave = [] {
        const ColoredBallManager& board = ColoredBallManager::Instance();
        // Stays a default board when there are no balls, so the record is still taken, with the
        // current score.
        core::Board colours;
        if (board.CurrentBalls() != nullptr) {
            colours = core::boardOf(board.colours());
        }
        return GameRecorder::Instance().left(ScoreManager::Instance().Score(), colours);
    };
    persistence.musicSwitched = [](bool on) {
        if (MusicBase* music = MusicBase::Instance.get()) {
            if (on) {
                music->RestartBgm();
            } else {
                music->BgmStop();
            }
        }
    };
}

void linkFlow() {
    FlowLinks& flow = flowLinks();
    flow.screenStack = []() -> ScreenStack& { return ScreenStackController::getInstance(); };

    flow.screens = []() -> GameScreens& { return CanvasController::Instance(); };

    flow.showDialog = [](const DialogData& data, std::function<void(DialogValue)> answer) {
        if (DialogWindowManager* dialogs = DialogWindowManager::Instance.get()) {
            dialogs->ShowDialog(data, std::move(answer));
        } else {
            // With no dialog manager the answer comes at once, inside this call, so a caller
            // waiting for it still continues.
            answer(DialogValue::none);
        }
    };
    flow.dialogOpen = [] {
        const DialogWindowManager* dialogs = DialogWindowManager::Instance.get();
        return dialogs != nullptr && dialogs->IsShowDialog();
    };

    flow.settleAdConsent = [] {
        AdvertisingPackage::GrantConsent();
        AdvertisingPackage::RevokeConsent();
    };
    flow.showInterstitial = [] { ADInterstitial::Instance().Show(); };
    flow.showRewardedVideo = [](std::function<void(bool)> reward) {
        // Stored before Show, so the reward is already in place if the video reports its result
        // during that call. It replaces the callback set before it.
        ADRewardedVideo::Instance().Callback = std::move(reward);
        ADRewardedVideo::Instance().Show();
    };
    // Puts the do-nothing value in place of the stored callback, so a result that arrives later no
    // longer reaches the earlier caller.
    flow.dropReward = [] { ADRewardedVideo::Instance().Callback = ADRewardedVideo::NoReward(); };
    flow.scoreSubmitter = []() -> FlowLinks::SubmitScore {
        GooglePlayGameServices& services = GooglePlayGameServices::Instance();
        // Works in two steps: the services object is fixed when the submitter is made, but the
        // player's id and nickname are read when a score is sent. The capture refers to the shared
        // instance, not to a local, so the submitter may outlive this call.
        return [&services](std::int32_t score, const std::string& gameId,
                           std::function<void(int)> ranked) {
            LeaderboardManager::Instance().UpdateSocre(services.GetUID(), services.GetNickName(),
                                                       score, gameId, std::move(ranked));
        };
    };
}

}  // namespace

// The three calls fill separate tables and do not depend on each other's order.
void linkLayers() {
    linkBoard();
    linkPersistence();
    linkFlow();
}

}  // namespace game_scene
