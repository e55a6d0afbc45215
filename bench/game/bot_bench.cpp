// Long games played by a random bot on the real game scene, headless, at fixed 1/30 s frames.
// The bot taps a random cell of the board whenever the board accepts taps (on a lone ball too,
// as players do), now and then arms an item it holds, closes any dialog, and starts a new game
// whenever one ends. Each benchmark iteration is one frame. Targets: at least 10,000 frames per
// second, and a pool that stays bounded however many games are played.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "common/game_enums.hpp"
#include "engine/layout_rect.hpp"
#include "pools/pool_manager.hpp"
#include "scene/scene_paths.hpp"
#include "tests/scene/game_fixture.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

namespace paths = game_scene::paths;

class RandomBot {
  public:
    RandomBot(game_test::GameFixture& game, std::uint32_t seed) : game_(game), rng_(seed) {}

    // Queues this frame's input, if any.
    void act() {
        if (DialogWindowManager::Instance && DialogWindowManager::Instance->IsShowDialog()) {
            closeDialog();
            return;
        }
        const EnumScreen head = ScreenStackController::getInstance().getScreenHead();
        if (head == EnumScreen::GAME_OVER) {
            // Let the panel slide in, then play again.
            if (++waited_ > 15) {
                tapObject(paths::kGameOverRestart);
                waited_ = 0;
                ++games_;
            }
            return;
        }
        const ColoredBallManager& board = ColoredBallManager::Instance();
        if (head != EnumScreen::GAME || board.Touchable() != 0 || board.BallFalling() ||
            rng_() % 3 != 0) {
            return;
        }
        if (rng_() % 40 == 0) {
            const std::string item(rng_() % 2 == 0 ? paths::itemButton(ItemType::Bomb)
                                                   : paths::itemButton(ItemType::Horizontal));
            if (game_.shown(item + "/Count")) {
                tapObject(item);
                ++items_;
            }
            return;
        }
        const int column = static_cast<int>(rng_() % 11);
        const int row = static_cast<int>(rng_() % 15);
        if (ColoredBall* ball = game_.ballAt(column, row)) {
            game_.runner().tap(ball->rect()->worldRect().center());
            ++taps_;
        }
    }

    int games() const { return games_; }
    int taps() const { return taps_; }
    int items() const { return items_; }

  private:
    void tapObject(std::string_view path) {
        if (game_.shown(path)) {
            game_.runner().tap(path);
        }
    }

    void closeDialog() {
        const std::string window = std::string(paths::kFirstDialog) + "/";
        for (const char* answer : {"No", "Ok"}) {
            if (game_.shown(window + answer)) {
                tapObject(window + answer);
                return;
            }
        }
    }

    game_test::GameFixture& game_;
    std::mt19937 rng_;
    int waited_ = 0;
    int games_ = 1;
    int taps_ = 0;
    int items_ = 0;
};

void BM_RandomBotPlays(benchmark::State& state) {
    const auto mode = static_cast<GameMode>(state.range(0));
    game_test::GameFixture game({.seed = 2024});
    game.start();
    game.startMode(mode);
    RandomBot bot(game, 77);
    std::size_t mostBalls = 0;
    std::size_t mostEffects = 0;
    for (auto _ : state) {
        bot.act();
        game.step();
        const PoolManager& pool = *PoolManager::Instance;
        mostBalls = std::max(mostBalls, pool.Colors().size());
        mostEffects = std::max(mostEffects, pool.Effects().size());
    }
    const PoolManager& pool = *PoolManager::Instance;
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["games"] = bot.games();
    state.counters["taps"] = bot.taps();
    state.counters["items"] = bot.items();
    state.counters["pool_balls_max"] = static_cast<double>(mostBalls);
    state.counters["pool_balls_end"] = static_cast<double>(pool.Colors().size());
    state.counters["pool_effects_max"] = static_cast<double>(mostEffects);
}
// Easy (many groups, long games), Hard (short games, many restarts), Time (the countdown).
// 300,000 frames are close to three hours of play.
BENCHMARK(BM_RandomBotPlays)
    ->Arg(static_cast<int>(GameMode::GameMode_Easy))
    ->Arg(static_cast<int>(GameMode::GameMode_Hard))
    ->Arg(static_cast<int>(GameMode::GameMode_Time))
    ->Iterations(300000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
