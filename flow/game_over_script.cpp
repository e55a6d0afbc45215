#include "flow/game_over_script.hpp"

#include <cstdint>
#include <string>

#include "board/colored_ball_manager.hpp"
#include "common/instance_messages.hpp"
#include "common/mode_keys.hpp"
#include "common/single_instance.hpp"
#include "engine/text_label.hpp"
#include "flow/high_score_holder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "services/google_play_game_services.hpp"
#include "services/leaderboard_manager.hpp"
#include "ui/canvas_controller.hpp"

engine::Handle<GameOverScript> GameOverScript::instance;
std::uint64_t GameOverScript::rankRequests = 0;

GameOverScript& GameOverScript::Instance() {
    return single_instance::requireLive(instance, instance_messages::GameOverScript);
}

void GameOverScript::awake() {
    instance = this;
}

void GameOverScript::gameOver() {
    // The board of an ended game takes no more taps, whatever screen comes next.
    if (ColoredBallManager* board = ColoredBallManager::Registered()) {
        board->GameIsOver();
    }

    // One countdown per Time game, ending with it, whichever way the game ended.
    if (LimitManager* limit = LimitManager::Registered()) {
        limit->StopCountdown();
    }

    const std::int32_t score = ScoreManager::Instance().Score();
    GooglePlayGameServices& services = GooglePlayGameServices::Instance();
    // The rank arrives whenever the score store answers (the local one answers at once); an
    // answer about an earlier game, arriving late, is dropped.
    if (engine::TextLabel* label = rankText.get()) {
        label->setText("");
    }
    const std::uint64_t request = ++rankRequests;
    LeaderboardManager::Instance().UpdateSocre(
        services.GetUID(), services.GetNickName(), score, [label = rankText, request](int rank) {
            if (engine::TextLabel* text = label.get(); text != nullptr && request == rankRequests) {
                text->setText(RankLabelText(rank));
            }
        });

    const std::int32_t mode = GuardedPrefs::GetInt(mode_keys::kCurrentMode, 2);
    HighScoreHolder& best = HighScoreHolder::Instance();
    best.updateHighScore(score, mode);

    if (engine::TextLabel* label = scoreText.get()) {
        label->setText(ScoreManager::ScoreLabelText(score));
    }
    if (engine::TextLabel* label = highscoreText.get()) {
        label->setText("Highscore: " + std::to_string(best.HighScores()[mode]));
    }

    CanvasController::Instance().toGameOver();
}

std::string GameOverScript::RankLabelText(int rank) {
    return rank > 0 ? std::to_string(rank) + "위" : std::string();
}

void GameOverScript::GiveUpGame() {
    CanvasController::Instance().HeadCanvasClose();
    gameOver();
}
