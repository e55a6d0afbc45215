#include "tests/scene/random_play.hpp"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "common/modes.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/particle_effect.hpp"
#include "flow/game_recorder.hpp"
#include "flow/score_manager.hpp"
#include "pools/pool_manager.hpp"
#include "records/verifier.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "tests/support/log_capture.hpp"
#include "ui/screen_stack_controller.hpp"

namespace game_test {
namespace {

namespace paths = game_scene::paths;
using S = EnumScreen;

// act() tries these in order, so an earlier button is favoured over a later one shown in the same
// dialog.
constexpr std::array<std::string_view, 3> kDialogButtons = {"Yes", "No", "Ok"};
// Targets for stray events. act() draws its index from 0 to 3, so a change in length needs a
// change there too.
constexpr std::array<EnumScreen, 4> kScreens = {EnumScreen::NONE, EnumScreen::GAME,
                                                EnumScreen::GAME_PAUSE, EnumScreen::GAME_OVER};

class RandomPlayer {
  public:
    // The fixture and the player's own generator get the same seed. Adding, dropping or reordering
    // a single draw changes every later choice for that seed, and with it the counts a test may
    // expect.
    explicit RandomPlayer(const RandomPlayOptions& options)
        : options_(options), game_({.seed = options.seed}), random_(options.seed) {}

    // Faults are compared with maxFaults only between bursts, and one check can add several, so
    // the report may end with more than maxFaults. The event limit is tested inside the burst as
    // well, so it is never overshot.
    RandomPlayReport run() {
        game_.start();
        while (report_.events < options_.events && report_.faults.size() < options_.maxFaults &&
               !quit()) {
            const int burst = between(options_.burstMin, options_.burstMax);
            // Bursts that only play the board make games last long enough to empty columns; the
            // others wander through every screen.
            playing_ = chance(options_.playShare);
            for (int i = 0; i < burst && report_.events < options_.events && !quit(); ++i) {
                act();
                ++report_.events;
                wait();
                // Runs after wait(), so it sees the effect of any frames just stepped; when the
                // next event shares the frame, it looks at a game that has not moved on yet.
                follow();
            }
            rest();
        }
        return report_;
    }

  private:
    // Both ends are included, and lo must not exceed hi, or the distribution's behaviour is
    // undefined.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
    // The draw is 0 to 99, so chance(60) holds for the 60 values 0 to 59, chance(0) never and
    // chance(100) always.
    bool chance(int percent) { return between(0, 99) < percent; }

    static S head() { return ScreenStackController::getInstance().getScreenHead(); }

    // Ending the frame clears what is known about its events, so stepping the fixture directly
    // would leave key() and wait() working from stale values and the frame count short.
    void step(int frames) {
        game_.step(frames);
        report_.frames += frames;
        eventsThisFrame_ = 0;
        escapeQueued_ = false;
    }
    bool quit() { return game_.application().quitRequests != 0; }

    // Most events are a frame or a few apart; some share a frame, some leave a pause.
    void wait() {
        const int roll = between(0, 99);
        // A queued Escape rules out sharing: a roll of 10 then falls through to the step below,
        // which advances 1 to 4 frames since 10 is under 85.
        if (roll < 20 && !escapeQueued_) {
            ++eventsThisFrame_;
            return;  // the next event goes into the same frame
        }
        step(roll < 85 ? between(1, 4) : between(5, 30));
    }

    // Returns false without tapping when the path is not shown, which is how a stray event for
    // another screen often comes to nothing. The event still counts towards the total.
    bool tapPath(std::string_view path) {
        if (!game_.shown(path)) {
            return false;
        }
        return game_.runner().tap(path);
    }
    void key(engine::Key k) {
        // The back key goes alone into its frame: after a tap of the same frame that has left
        // for the menu it would quit the game.
        if (k == engine::Key::Escape) {
            // Reads the real head, not the screen act() chose, so a stray event cannot send Escape
            // while the menu is on top. A refused Escape is dropped, not kept for a later frame.
            const S top = head();
            if (eventsThisFrame_ > 0 || top == S::NONE || top == S::MENU || top == S::SETTINGS ||
                top == S::CREDITS) {
                return;
            }
            escapeQueued_ = true;
        }
        game_.runner().key(k);
    }

    void tapBall() {
        const BallGrid* grid = ColoredBallManager::Instance().CurrentBalls();
        if (grid == nullptr) {
            return;
        }
        // The grid is indexed by column, then row. An empty cell makes this a null ball, and the
        // event then taps nothing.
        const ColoredBall* ball = (*grid)[static_cast<std::size_t>(between(0, kBoardColumns - 1))]
                                         [static_cast<std::size_t>(between(0, kBoardRows - 1))]
                                             .get();
        if (ball != nullptr && ball->rect() != nullptr) {
            game_.runner().tap(ball->rect()->worldRect().center());
        }
    }

    void act() {
        if (game_.shown(paths::kFirstDialog)) {
            for (std::string_view button : kDialogButtons) {
                const std::string path =
                    std::string(paths::kFirstDialog) + "/" + std::string(button);
                // With Yes and No both shown, Yes is tapped 60% of the time and No 24% (60% of the
                // remaining 40%). The other 16% falls through to the screen under the dialog.
                if (game_.shown(path) && chance(60)) {
                    game_.runner().tap(path);
                    return;
                }
            }
        }
        // Now and then an event meant for another screen, as a player's tap that lands just as
        // the screen changes.
        const S top =
            !playing_ && chance(12) ? kScreens[static_cast<std::size_t>(between(0, 3))] : head();
        switch (top) {
            case S::NONE:
            case S::MENU:
                onMenu();
                break;
            case S::GAME:
                onGame();
                break;
            case S::GAME_PAUSE:
                onPause();
                break;
            case S::GAME_OVER:
                onGameOver();
                break;
            case S::SETTINGS:
                if (!tapPath(chance(50) ? paths::kSoundToggle : paths::kSettingsClose)) {
                    key(engine::Key::Escape);
                }
                break;
            case S::CREDITS:
                tapPath(paths::kCreditsClose);
                break;
            case S::LEADERBOARD:
                key(engine::Key::Escape);
                break;
            case S::HOW_TO_PLAY:
                if (!tapPath(chance(50) ? paths::kHowToPlayNext : paths::kHowToPlayClose)) {
                    key(engine::Key::Escape);
                }
                break;
        }
    }

    void onMenu() {
        const int roll = between(0, 99);
        if (roll < 60) {
            tapPath(paths::modeButton(between(0, static_cast<int>(modes::all().size()) - 1)));
        } else if (roll < 80) {
            tapPath(paths::kContinueButton);
        } else if (roll < 88) {
            tapPath(paths::kSettingsButton);
        } else if (roll < 93) {
            tapPath(paths::kCreditsButton);
        } else {
            key(engine::Key::L);  // a game over with no game
        }
    }

    void onGame() {
        if (playing_) {
            const int roll = between(0, 99);
            if (roll < 50) {
                tapGroup();
            } else if (roll < 92) {
                tapBall();
            } else {
                tapPath(chance(50) ? paths::itemButton(ItemType::Bomb)
                                   : paths::itemButton(ItemType::Horizontal));
            }
            return;
        }
        const int roll = between(0, 99);
        if (roll < 40) {
            tapGroup();
        } else if (roll < 72) {
            tapBall();
        } else if (roll < 80) {
            tapPath(chance(50) ? paths::itemButton(ItemType::Bomb)
                               : paths::itemButton(ItemType::Horizontal));
        } else if (roll < 87) {
            tapPath(paths::kPauseButton);
        } else if (roll < 94) {
            key(engine::Key::Escape);
        } else {
            key(engine::Key::L);
        }
    }

    // A ball of a group of its colour, so that most such taps remove something.
    void tapGroup() {
        const auto group = game_.findGroup();
        // This must come before the pick below: with an empty group the upper bound would be -1,
        // under the lower bound of 0.
        if (group.empty()) {
            tapBall();
            return;
        }
        const auto [x, y] =
            group[static_cast<std::size_t>(between(0, static_cast<int>(group.size()) - 1))];
        const ColoredBall* ball = game_.ballAt(x, y);
        if (ball != nullptr && ball->rect() != nullptr) {
            game_.runner().tap(ball->rect()->worldRect().center());
        }
    }

    void onPause() {
        // A player who only plays goes back to the game most of the time.
        const int roll = between(0, 99);
        // The bands overlap on purpose of the first one: while playing, rolls 0 to 69 resume, so
        // restart, give up and leave, which end at 38, 50 and 68, are never reached. While
        // wandering, resume takes 20%, restart 18%, give up 12% and leave 18%.
        if (roll < (playing_ ? 70 : 20)) {
            tapPath(paths::kPauseResume);
        } else if (roll < 38) {
            tapPath(paths::kPauseRestart);
        } else if (roll < 50) {
            tapPath(paths::kPauseGiveUp);
        } else if (roll < 68) {
            tapPath(paths::kPauseLeave);
        } else if (roll < 80) {
            key(engine::Key::Escape);
        } else if (roll < 88) {
            key(engine::Key::L);
        } else {
            tapBall();  // through the pause screen's dimming
        }
    }

    void onGameOver() {
        const int roll = between(0, 99);
        if (roll < 30) {
            tapPath(paths::kGameOverRestart);
        } else if (roll < 55) {
            tapPath(paths::kGameOverMenu);
        } else if (roll < 70) {
            tapPath(paths::kGameOverContinue);
        } else if (roll < 85) {
            key(engine::Key::Escape);
        } else {
            tapBall();
        }
    }

    void fault(const std::string& what) {
        report_.faults.push_back("after event " + std::to_string(report_.events) + " (frame " +
                                 std::to_string(game_.frame()) + "): " + what);
    }

    // Counts removals (the score went up) and games that ended since the last look.
    void follow() {
        if (const ColoredBallManager* board = ColoredBallManager::Registered()) {
            if (board->PushPending() && !pushSeen_) {
                ++report_.pushes;
            }
            pushSeen_ = board->PushPending();
        }
        if (game_.shown(paths::kGame)) {  // the score keeper registers with the game screen
            const int score = ScoreManager::Instance().Score();
            if (score > lastScore_) {
                ++report_.removals;
            }
            lastScore_ = score;
        }
        const S top = head();
        if (top == S::GAME_OVER && lastHead_ != S::GAME_OVER) {
            ++report_.gameOvers;
            verifyRecord();
        }
        lastHead_ = top;
        // Every start (from the menu, a restart, a continue) puts one more GAME on the stack.
        const auto& stack = ScreenStackController::getInstance().Screens();
        const auto games = std::count(stack.begin(), stack.end(), S::GAME);
        if (games > lastGames_) {
            ++report_.starts;
        }
        lastGames_ = games;
    }

    // The record of the game that has just ended replays to its score.
    void verifyRecord() {
        const GameRecorder& recorder = GameRecorder::Instance();
        if (!recorder.finished()) {
            return;  // the card raised again (L) for a game already over, or none recorded
        }
        const records::Verification v = records::verify(records::encode(recorder.record()));
        if (v.verdict != records::Verdict::ok || v.score != recorder.record().finalScore) {
            fault("the game's record does not verify: " + v.message);
            return;
        }
        ++report_.recordsVerified;
    }

    void rest() {
        // Tested before stepping, so a game that quit during the burst is reported and not checked
        // any further.
        if (quit()) {
            fault("the game quit");
            return;
        }
        step(options_.restFrames);
        // Picks up what changed during the idle frames, so that it is counted before the next
        // burst begins.
        follow();
        ++report_.checks;
        check();
    }

    void check() {
        const PoolManager* pool = PoolManager::Instance.get();
        if (pool != nullptr) {
            // Pool sizes are sampled only at rest, and the largest seen over the run is kept.
            report_.mostBalls = std::max(report_.mostBalls, pool->Colors().size());
            report_.mostEffects = std::max(report_.mostEffects, pool->Effects().size());
            const auto on =
                std::count_if(pool->Effects().begin(), pool->Effects().end(),
                              [](const auto& e) { return e && e->gameObject()->activeSelf(); });
            if (on != 0) {
                fault(std::to_string(on) + " effects still switched on after idling");
            }
        }
        const ColoredBallManager& board = ColoredBallManager::Instance();
        const S top = head();
        // Screens without a branch here, such as game over and settings, get only the effect and
        // log checks.
        if (top == S::GAME) {
            for (const std::string& f : game_.boardFaults()) {
                fault(f);
            }
            if (board.Touchable() != 0 || board.BallFalling()) {
                fault("the game is on top at rest, but the touch counter is " +
                      std::to_string(board.Touchable()) +
                      (board.BallFalling() ? " and a fall is animating" : ""));
            }
            if (game_.shown(paths::kPause) || game_.shown(paths::kGameOver)) {
                fault("the game is on top, but the pause or game-over panel is up");
            }
            if (!game_.shown(paths::kGame) || game_.shown(paths::kMenu)) {
                fault("the game is on top, but the game screen is not all that shows");
            }
        } else if (top == S::GAME_PAUSE) {
            if (board.Touchable() != 1) {
                fault("the pause screen is on top with the touch counter at " +
                      std::to_string(board.Touchable()));
            }
        } else if (top == S::NONE) {
            if (game_.shown(paths::kGame) || !game_.shown(paths::kMenu)) {
                fault("the stack is empty, but the menu is not all that shows");
            }
            if (game_.shown(paths::kPause) || game_.shown(paths::kGameOver)) {
                fault("the pause or game-over panel is up over the menu");
            }
            if (board.Touchable() != 0) {
                fault("on the menu the touch counter is " + std::to_string(board.Touchable()));
            }
            // A visible menu does not prove that it can be used, so the canvas's hit tester must
            // exist and be enabled as well.
            const auto* tester = game_.get(paths::kCanvas).getComponent<engine::PointerHitTester>();
            if (tester == nullptr || !tester->enabled()) {
                fault("the menu takes no taps");
            }
        }
        for (const std::string& line : log_.texts(engine::LogLevel::Error)) {
            fault("logged error: " + line);
        }
        // Without this, an error already reported would be reported again at every later check.
        log_.clear();
    }

    RandomPlayOptions options_;
    // Declared before game_, so it is constructed before the fixture and destroyed after it.
    test_support::LogCapture log_;
    GameFixture game_;
    std::mt19937_64 random_;
    RandomPlayReport report_;
    bool escapeQueued_ = false;
    int eventsThisFrame_ = 0;
    int lastScore_ = 0;
    S lastHead_ = S::NONE;
    std::ptrdiff_t lastGames_ = 0;
    bool pushSeen_ = false;
    bool playing_ = false;
};

}  // namespace

// Each call builds its own player, so counters and baselines start afresh, and the report is
// returned by value and outlives the scene.
RandomPlayReport playRandomly(const RandomPlayOptions& options) {
    RandomPlayer player(options);
    return player.run();
}

}  // namespace game_test
