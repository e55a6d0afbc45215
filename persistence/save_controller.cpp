#include "persistence/save_controller.hpp"

#include <cstdint>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "common/mode_keys.hpp"
#include "engine/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_data.hpp"

single_instance::Plain<SaveController> SaveController::instance;

namespace {
constexpr const char* kSaveKey = "SaveData";
}

SaveController& SaveController::getInstance() {
    return instance.get();
}

void SaveController::resetForTests() {
    instance.resetForTests();
}

void SaveController::loadGame() {
    have_continue_game_data_ = false;
    // Read straight from the platform store: the check entries of the saved game are written
    // but not tested.
    const std::string text = engine::prefs().getString(kSaveKey);
    if (text.empty()) {
        return;
    }
    std::optional<SaveInfo> info = persistence::decodeSaveData(text);
    if (!info) {
        // Not a saved game this build can read: treated as none (the decoder logged why).
        return;
    }
    save_data_ = std::make_unique<SaveInfo>(*info);
    have_continue_game_data_ = true;
}

void SaveController::SaveGame() {
    if (save_data_) {
        reset();
    }
    engine::logWarning("SaveGame");
    if (GameModeManager::Instance().GetCurrentGameModeType() ==
        GameModeType::GameModeType_TimeAttack) {
        return;
    }
    ColoredBallManager& board = ColoredBallManager::Instance();
    // A removal's push may still be due: the saved board is the one the game shows once it has
    // run, not one with an emptied column that nothing would close.
    board.finishPendingPush();
    const BallGrid* grid = board.CurrentBalls();
    if (grid == nullptr) {
        // No board was ever made: there is no game to save.
        engine::logWarning("SaveGame: no board");
        return;
    }
    auto info = std::make_unique<SaveInfo>();
    info->current_level_ = GuardedPrefs::GetInt(mode_keys::kCurrentMode, 0);
    info->scores_ = ScoreManager::Instance().Score();
    info->current_balls_ = generateBallInfo(*grid);
    save_data_ = std::move(info);

    GuardedPrefs::SetString(kSaveKey, persistence::encodeSaveData(*save_data_));
    have_continue_game_data_ = true;
}

void SaveController::reset() {
    engine::logWarning("reset");
    have_continue_game_data_ = false;
    save_data_.reset();
    GuardedPrefs::DeleteKey(kSaveKey);
    GuardedPrefs::Save();
}

BallInfoGrid SaveController::generateBallInfo(const BallGrid& coloredBalls) {
    BallInfoGrid infos{};
    for (std::size_t x = 0; x < coloredBalls.size(); ++x) {
        for (std::size_t y = 0; y < coloredBalls[x].size(); ++y) {
            if (const ColoredBall* ball = coloredBalls[x][y].get()) {
                infos[x][y] = ball->BallInfo();
            }
        }
    }
    return infos;
}
