#include "flow/game_over_script.hpp"

#include <cstdint>
#include <string>

#include "audio/audio_manager.hpp"
#include "board/ball_grid_colours.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/instance_messages.hpp"
#include "common/mode_keys.hpp"
#include "common/modes.hpp"
#include "common/pop_motion.hpp"
#include "common/single_instance.hpp"
#include "common/texts.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"
#include "flow/flow_links.hpp"
#include "flow/game_mode_manager.hpp"
#include "flow/game_recorder.hpp"
#include "flow/high_score_holder.hpp"
#include "flow/limit_manager.hpp"
#include "flow/score_manager.hpp"
#include "persistence/guarded_prefs.hpp"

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

    // A Time game whose countdown reached 0 ended on time rather than for want of moves.
    LimitManager* limit = LimitManager::Registered();
    const GameModeManager* flow = GameModeManager::Registered();
    const bool timeUp = limit != nullptr && flow != nullptr &&
                        flow->GetCurrentGameModeType() == GameModeType::GameModeType_TimeAttack &&
                        limit->RemainingTime() <= 0;
    // One countdown per Time game, ending with it, whichever way the game ended.
    if (limit != nullptr) {
        limit->StopCountdown();
    }

    const std::int32_t score = ScoreManager::Instance().Score();
    // One game, one ranking row: only the game's first end (or its first since a continue) is
    // ranked; the card raised again by the L key, on it or on the menu, ranks nothing more.
    // A game ended by the L key or the countdown just after a removal that emptied a column
    // ends on the board once its push has run (two frames early): the record ends with the board
    // its moves make.
    core::Board board;
    if (ColoredBallManager* balls = ColoredBallManager::Registered();
        balls != nullptr && balls->CurrentBalls() != nullptr) {
        balls->finishPendingPush();
        board = core::boardOf(balls->colours());
    }
    GameRecorder& recorder = GameRecorder::Instance();
    if (recorder.ended(score, board)) {
        const FlowLinks::SubmitScore submit = flowLinks().scoreSubmitter();
        // The rank arrives whenever the score store answers (the local one answers at once); an
        // answer about an earlier game, arriving late, is dropped.
        if (engine::TextLabel* label = rankText.get()) {
            label->setText("");
        }
        const std::uint64_t request = ++rankRequests;
        submit(score, recorder.gameIdText(), [label = rankText, request](int rank) {
            if (engine::TextLabel* text = label.get(); text != nullptr && request == rankRequests) {
                text->setText(RankLabelText(rank));
            }
        });
    }

    const std::int32_t mode =
        GuardedPrefs::GetInt(mode_keys::kCurrentMode, modes::kDefaultScoreMode);
    HighScoreHolder& best = HighScoreHolder::Instance();
    const bool newBest = best.updateHighScore(score, mode);

    if (engine::TextLabel* label = scoreText.get()) {
        label->setText(ScoreManager::ScoreLabelText(score));
    }
    if (engine::TextLabel* label = highscoreText.get()) {
        label->setText(texts::format(TextKey::HighscoreLabel, best.HighScores()[mode]));
    }

    if (engine::TextLabel* title = titleText.get()) {
        title->setText(texts::get(timeUp ? TextKey::TimeUpTitle : TextKey::GameOverTitle));
    }
    engine::GameObject* banner = newBestBanner.get();
    if (banner != nullptr) {
        banner->setActive(newBest);
    }

    flowLinks().screens().toGameOver();
    if (banner != nullptr && newBest && banner->activeInHierarchy()) {
        startTask(BannerTask(banner));
    }
}

engine::Task GameOverScript::BannerTask(engine::Handle<engine::GameObject> banner) {
    if (engine::GameObject* b = banner.get()) {
        if (auto* group = b->getComponent<engine::GroupOpacity>()) {
            // The banner is already active during the delay, so zero opacity keeps it unseen until
            // the pop.
            group->setAlpha(0.0f);
        }
    }
    for (int i = 0; i < kBannerDelayFrames; ++i) {
        co_await engine::nextFrame();
    }
    engine::GameObject* b = banner.get();
    if (b == nullptr) {
        co_return;
    }
    if (AudioManager* audio = AudioManager::Registered()) {
        audio->PlayFeedbackSound(FeedbackSound::new_best);
    }
    for (int step = 1; step <= pop_motion::kFrames; ++step) {
        engine::GameObject* shown = banner.get();
        if (shown == nullptr) {
            co_return;
        }
        pop_motion::apply(shown->rect(), shown->getComponent<engine::GroupOpacity>(), {1.0f, 1.0f},
                          step, pop_motion::kFrames);
        if (step < pop_motion::kFrames) {
            // The last step is applied without a further wait, so the task ends on the finished
            // pose.
            co_await engine::nextFrame();
        }
    }
}

std::string GameOverScript::RankLabelText(int rank) {
    return rank > 0 ? texts::format(TextKey::RankPlace, rank) : std::string();
}

void GameOverScript::GiveUpGame() {
    GameRecorder::Instance().giveUp();
    flowLinks().screens().HeadCanvasClose();
    gameOver();
}
