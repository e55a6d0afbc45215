#include "scene/layer_links.hpp"

#include "audio/music_base.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/persistence_links.hpp"
#include "persistence/save_controller.hpp"
#include "pools/pool_manager.hpp"

namespace game_scene {
namespace {

void linkBoard() {
    BoardLinks& board = boardLinks();
    board.timeAttack = [] {
        return GameModeManager::Instance().GetCurrentGameModeType() ==
               GameModeType::GameModeType_TimeAttack;
    };
    board.addTime = [](std::int32_t seconds) { LimitManager::Instance().IncreaseValue(seconds); };
    board.addScore = [](std::int32_t points) { ScoreManager::Instance().IncreaseValue(points); };
    board.gameOver = [] { GameOverScript::Instance().gameOver(); };
    board.armedItem = []() -> std::optional<ItemType> {
        const BoostItem* item = GameModeManager::Instance().GetActiveBoostItem();
        if (item == nullptr) {
            return std::nullopt;
        }
        return item->GetBoostItemType();
    };
    board.disarmItem = [] { GameModeManager::Instance().ActiveBoostItem(nullptr); };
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
    persistence.timeAttack = [] {
        return GameModeManager::Instance().GetCurrentGameModeType() ==
               GameModeType::GameModeType_TimeAttack;
    };
    persistence.boardToSave = []() -> std::optional<BallInfoGrid> {
        ColoredBallManager& board = ColoredBallManager::Instance();
        // A removal's push may still be due: the saved board is the one the game shows once it
        // has run, not one with an emptied column that nothing would close.
        board.finishPendingPush();
        const BallGrid* grid = board.CurrentBalls();
        if (grid == nullptr) {
            return std::nullopt;
        }
        return SaveController::generateBallInfo(*grid);
    };
    persistence.score = [] { return ScoreManager::Instance().Score(); };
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

}  // namespace

void linkLayers() {
    linkBoard();
    linkPersistence();
}

}  // namespace game_scene
