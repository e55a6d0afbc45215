// One tap's whole outcome computed by the board's rules alone, without a scene: the group (or
// the bomb area), the removal, the falls, the push with its new columns and the game-over scan.
// The same full board as the scene's tap benchmark. Target: median under 1 us.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <string>

#include "bench/board/fixed_board.hpp"
#include "core/play.hpp"

namespace {

// Colours for the new columns of a push, as the game would draw them.
std::array<core::Colour, core::kCells> incomingColours() {
    std::array<core::Colour, core::kCells> colours{};
    std::uint32_t state = 12345;
    for (core::Colour& c : colours) {
        state = state * 1103515245u + 12345u;
        c = static_cast<core::Colour>((state >> 16) % 4);
    }
    return colours;
}

void runPlays(benchmark::State& state, const core::Board& board, const core::Move& move,
              std::span<const core::Colour> incoming, std::size_t expectRemoved,
              bool expectMovesLeft) {
    const core::Outcome check = core::play(board, move, 4, incoming);
    if (check.removed.size() != expectRemoved || check.movesLeft != expectMovesLeft) {
        state.SkipWithError(("the move removed " + std::to_string(check.removed.size())).c_str());
        return;
    }
    for (auto _ : state) {
        core::Outcome out = core::play(board, move, 4, incoming);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    state.counters["balls_removed"] = static_cast<double>(check.removed.size());
    state.counters["columns_pushed"] = static_cast<double>(check.push.shifts.size());
}

// The first group of the fixed board (6 balls), the scene benchmark's BM_TapGroup.
void BM_CoreTapGroup(benchmark::State& state) {
    const core::Board board = bench_board::fixedColours();
    const auto incoming = incomingColours();
    runPlays(state, board, {core::Move::Kind::Group, bench_board::firstPair(board)}, incoming, 6,
             true);
}

// The bomb of reach 3 in the middle of the board: 25 balls.
void BM_CoreTapBomb(benchmark::State& state) {
    const core::Board board = bench_board::fixedColours();
    const auto incoming = incomingColours();
    runPlays(state, board, {core::Move::Kind::Bomb, {5, 7}}, incoming, 25, true);
}

// A heavy tap: a whole column of one colour on a board without any other move. The column
// empties, the five columns on its left slide, a new column comes in and the game-over scan has
// to look at every ball before it finds that no move is left.
void BM_CoreTapLastMove(benchmark::State& state) {
    core::Board board;
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y < core::kRows; ++y) {
            board.set({x, y}, x == 5 ? 1 : (x + 2 * y) % 4);
        }
    }
    // The new column 0 beside the old column 0, with no pair either.
    std::array<core::Colour, core::kRows> incoming{};
    for (std::int32_t y = 0; y < core::kRows; ++y) {
        incoming[static_cast<std::size_t>(y)] = (1 + 2 * y) % 4;
    }
    runPlays(state, board, {core::Move::Kind::Group, {5, 0}}, incoming, 15, false);
}

BENCHMARK(BM_CoreTapGroup)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_CoreTapBomb)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_CoreTapLastMove)->Repetitions(10)->ReportAggregatesOnly(true);

}  // namespace
