// The verifier as a score server calls it: one record in, the replayed score out, inside one
// process (no process start, no audio device, no pixels). The record is a 3-minute Easy game of
// 5,400 frames, a move every 30 frames on a group chosen at random (a game that runs out of moves
// goes on after an advertisement on a fresh board, as players do), and a Time game of the same
// length with its ticks. Target: under 10 ms of CPU per 5,400-frame Easy game. The record's size
// per minute of play is reported as well.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "common/items.hpp"
#include "common/modes.hpp"
#include "core/play.hpp"
#include "core/rules.hpp"
#include "core/saturating.hpp"
#include "engine/random.hpp"
#include "records/record.hpp"
#include "records/verifier.hpp"

namespace {

constexpr std::int64_t kFrames = 5400;
constexpr std::int64_t kMoveEvery = 30;

// A game played by the rules as the game plays them, recorded as the game records it.
std::vector<std::uint8_t> recordedGame(std::int32_t mode) {
    const std::int32_t colours = modes::find(mode)->colours;
    const bool timed = modes::timed(*modes::find(mode));
    records::Record r;
    r.mode = mode;
    r.gameId = 1;
    engine::RandomStream chooser(99);
    std::uint64_t seed = 7;
    auto fresh = [&](std::int64_t frame, records::EventKind kind, engine::RandomStream& draws) {
        records::Event e;
        e.frame = frame;
        e.kind = kind;
        e.seed = seed;
        r.events.push_back(e);
        draws.reseed(seed++);
        return records::dealBoard(draws, colours);
    };
    engine::RandomStream draws;
    core::Board board = fresh(0, records::EventKind::start, draws);
    std::int32_t remaining = 30;
    std::int64_t lastTick = 0;
    for (std::int64_t frame = kMoveEvery; frame <= kFrames; frame += kMoveEvery) {
        if (timed) {
            // A tick a second; the moves come half a second after them.
            for (; lastTick + 30 <= frame - 15; lastTick += 30) {
                records::Event tick;
                tick.kind = records::EventKind::tick;
                tick.frame = lastTick + 30;
                r.events.push_back(tick);
                if (--remaining <= 0) {
                    lastTick = tick.frame;
                    break;
                }
            }
            if (remaining <= 0) {
                board = fresh(lastTick + 5, records::EventKind::continued, draws);
                lastTick += 5;
                remaining = 30;
                continue;
            }
        }
        std::vector<core::Cell> groups;
        for (std::int32_t x = 0; x < core::kColumns; ++x) {
            for (std::int32_t y = 0; y < core::kRows; ++y) {
                if (core::collect(board, {core::Move::Kind::Group, {x, y}}).size() >= 2) {
                    groups.push_back({x, y});
                }
            }
        }
        const core::Cell cell =
            groups[static_cast<std::size_t>(chooser.range(0, static_cast<int>(groups.size())))];
        records::Event move;
        move.kind = records::EventKind::group;
        move.frame = frame;
        move.cell = records::cellByte(cell);
        r.events.push_back(move);
        const core::Move m{core::Move::Kind::Group, cell};
        const core::Outcome out = records::playDrawing(board, m, colours, draws);
        board = out.board;
        r.finalScore = saturatingAdd(r.finalScore, out.points);
        if (timed) {
            remaining = core::refilledTime(remaining, out.timeBonus);
        }
        if (!out.movesLeft) {
            // The game is over; a watched advertisement goes on on a fresh board.
            board = fresh(frame + 10, records::EventKind::continued, draws);
            if (timed) {
                lastTick = frame + 10;
                remaining = 30;
            }
        }
    }
    records::Event end;
    end.kind = records::EventKind::keyL;
    end.frame = kFrames;
    r.events.push_back(end);
    r.finalDigest = records::boardDigest(board);
    return records::encode(r);
}

void verifyGame(benchmark::State& state, std::int32_t mode) {
    const std::vector<std::uint8_t> bytes = recordedGame(mode);
    const records::Verification check = records::verify(bytes);
    if (check.verdict != records::Verdict::ok) {
        state.SkipWithError(check.message.c_str());
        return;
    }
    for (auto _ : state) {
        records::Verification v = records::verify(bytes);
        benchmark::DoNotOptimize(v);
    }
    state.counters["record_bytes"] = static_cast<double>(bytes.size());
    state.counters["bytes_per_minute"] =
        static_cast<double>(bytes.size()) / (static_cast<double>(check.frames) / 1800.0);
    state.counters["frames"] = static_cast<double>(check.frames);
    state.counters["score"] = static_cast<double>(check.score);
}

void BM_VerifyEasyGameOf5400Frames(benchmark::State& state) {
    verifyGame(state, 0);
}
BENCHMARK(BM_VerifyEasyGameOf5400Frames)->Unit(benchmark::kMillisecond);

void BM_VerifyTimeGameOf5400Frames(benchmark::State& state) {
    verifyGame(state, 3);
}
BENCHMARK(BM_VerifyTimeGameOf5400Frames)->Unit(benchmark::kMillisecond);

}  // namespace
