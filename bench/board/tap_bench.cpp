// One tap on a full board, from ballClicked until the grid is final and the game-over check has
// run, on the real game scene. Each iteration puts the same board back (outside the timing), so
// every tap meets the same group. Targets: median under 5 us for a typical group, under 20 us
// for a bomb.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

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

// A full board of four colours drawn from a fixed sequence, so every run meets the same board.
BallInfoGrid fixedBoard() {
    BallInfoGrid grid{};
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (auto& column : grid) {
        for (auto& cell : column) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            cell = BallInfo{static_cast<std::int32_t>(state % 4)};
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
    const BallInfoGrid grid = fixedBoard();
    // Find the group's cell once, on the saved colours.
    int gx = -1;
    int gy = -1;
    for (int x = 0; x < kBoardColumns && gx < 0; ++x) {
        for (int y = 0; y + 1 < kBoardRows; ++y) {
            if (grid[x][y]->color_ == grid[x][y + 1]->color_) {
                gx = x;
                gy = y;
                break;
            }
        }
    }
    runTaps(state, gx, gy, [](game_test::GameFixture&) {});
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
