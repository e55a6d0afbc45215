// One tap on a full board, from ballClicked until the grid is final and the game-over check has
// run, on the real game scene. Each iteration puts the same board back (outside the timing), so
// every tap meets the same group. Targets: under 1.5 us for the group of 6, under 5 us for the
// bomb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "bench/board/fixed_board.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "common/game_enums.hpp"
#include "engine/game_object.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "persistence/guarded_prefs.hpp"
#include "pools/pool_manager.hpp"
#include "tests/scene/game_fixture.hpp"

namespace {

// The benchmarks' fixed full board, in its saved form.
BallInfoGrid fixedBoard() {
    const core::Board colours = bench_board::fixedColours();
    BallInfoGrid grid{};
    for (std::int32_t x = 0; x < kBoardColumns; ++x) {
        for (std::int32_t y = 0; y < kBoardRows; ++y) {
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                BallInfo{colours.colour(x, y)};
        }
    }
    return grid;
}

void putBoardBack(game_test::GameFixture& game, const BallInfoGrid& grid) {
    if (!game.waitUntilBoardIdle()) {
        throw std::runtime_error("the board did not settle");
    }
    ColoredBallManager::Instance().InitBalls();
    MiddlePanelManager::Instance().RudeSpawn(grid);
    if (!game.waitUntilBoardIdle()) {
        throw std::runtime_error("the board did not land");
    }
}

template <class Arm>
void runTaps(benchmark::State& state, int x, int y, Arm arm) {
    game_test::GameFixture game;
    game.start();
    game.startMode(GameMode::GameMode_Easy);
    const BallInfoGrid grid = fixedBoard();
    std::int64_t removed = 0;
    std::vector<double> times;
    for (auto _ : state) {
        putBoardBack(game, grid);
        arm(game);
        ColoredBall* ball = game.ballAt(x, y);
        const std::size_t before = ColoredBallManager::Instance().DeactivatedBallsCount().size();
        const auto start = std::chrono::steady_clock::now();
        ball->ballClicked();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        times.push_back(seconds);
        const auto& counts = ColoredBallManager::Instance().DeactivatedBallsCount();
        if (counts.size() != before + 1) {
            state.SkipWithError("the tap removed nothing");
            break;
        }
        removed = counts.back();
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["median_us"] = times[times.size() / 2] * 1e6;
        state.counters["p90_us"] = times[times.size() * 9 / 10] * 1e6;
    }
    state.counters["balls_removed"] = static_cast<double>(removed);
    state.counters["pool_balls"] = static_cast<double>(PoolManager::Instance->Colors().size());
}

// The first group of the fixed board: a few balls, with the balls above them falling.
void BM_TapGroup(benchmark::State& state) {
    const core::Cell pair = bench_board::firstPair(bench_board::fixedColours());
    runTaps(state, pair.column, pair.row, [](game_test::GameFixture&) {});
}
BENCHMARK(BM_TapGroup)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The bomb of reach 3 in the middle of the board: 25 balls.
void BM_TapBomb(benchmark::State& state) {
    runTaps(
        state, 5, 7, [bomb = engine::Handle<BoostItem>()](game_test::GameFixture& game) mutable {
            if (!bomb) {
                BoostItem& item = game.scene().createRoot("BenchBomb").addComponent<BoostItem>();
                item.type_ = ItemType::Bomb;
                bomb = engine::Handle<BoostItem>(&item);
            }
            GuardedPrefs::SetInt(BoostItem::CountKey(ItemType::Bomb), 3);
            if (GameModeManager::Instance().GetActiveBoostItem() == nullptr) {
                GameModeManager::Instance().ActiveBoostItem(bomb.get());
            }
        });
}
BENCHMARK(BM_TapBomb)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
