#include "scene/layer_links.hpp"

#include "board/board_links.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_over_script.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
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

}  // namespace

void linkLayers() {
    linkBoard();
}

}  // namespace game_scene
