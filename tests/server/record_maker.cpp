// Plays a game of 컬러볼 with the board's rules alone, as the record format describes them, and
// prints its record: the service's tests and benchmarks submit games made here.
//
//   cb_server_record_maker --seed S[,S2,...] --mode M --seconds T [--tap-every F] [--lie N]
//
// Prints {"record": base64, "score": N, "frames": F}, one line per seed. The game taps a group (the
// first one found from a position that moves on each tap) every F frames (default 30) until T
// seconds have passed or the game is over, then ends with the L key; a Time game ticks its
// countdown every 30 frames and may run out first. --lie N makes the record claim N points more
// than it scores (a record that reads but does not replay). Every record is checked with the
// verifier before it is printed; the tool fails when the verifier disagrees.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/modes.hpp"
#include "core/play.hpp"
#include "core/rules.hpp"
#include "core/saturating.hpp"
#include "engine/random.hpp"
#include "records/record.hpp"
#include "records/verifier.hpp"
#include "server/codec.hpp"

namespace {

struct Game {
    explicit Game(const modes::ModeInfo& mode, std::uint64_t seed)
        : mode(mode.number),
          colours(mode.colours),
          draws(seed),
          board(records::dealBoard(draws, colours)) {}

    // The first cell from `start` on whose tap removes balls, or -1.
    int findMove(int start) const {
        for (int i = 0; i < core::kCells; ++i) {
            const int byte = (start + i) % core::kCells;
            const core::Cell cell = records::cellOf(static_cast<std::uint8_t>(byte));
            if (board.colour(cell.column, cell.row) == core::kEmpty) {
                continue;
            }
            if (!core::play(board, {core::Move::Kind::Group, cell}, colours, {}).removed.empty()) {
                return byte;
            }
        }
        return -1;
    }

    // A group tap, played as the game plays it: the new columns' colours come from the draws.
    void tap(int byte) {
        const core::Move m{core::Move::Kind::Group,
                           records::cellOf(static_cast<std::uint8_t>(byte))};
        core::Outcome out = core::play(board, m, colours, {});
        if (out.push.incoming > 0) {
            std::array<core::Colour, static_cast<std::size_t>(core::kCells)> incoming{};
            const auto wanted = static_cast<std::size_t>(out.push.incoming * core::kRows);
            for (std::size_t i = 0; i < wanted && i < incoming.size(); ++i) {
                incoming[i] = draws.range(0, colours);
            }
            out = core::play(board, m, colours, std::span(incoming).first(wanted));
        }
        score = saturatingAdd(score, out.points);
        remaining = core::refilledTime(remaining, out.timeBonus);
        board = out.board;
        over = !out.movesLeft;
    }

    std::int32_t mode;
    std::int32_t colours;
    engine::RandomStream draws;
    core::Board board;
    std::int32_t score = 0;
    std::int32_t remaining = core::kStartSeconds;
    bool over = false;
};

std::uint64_t number(const char* text) {
    return std::strtoull(text, nullptr, 10);
}

int make(std::uint64_t seed, std::int32_t mode, std::int64_t seconds, std::int64_t every,
         std::int64_t lie);

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::uint64_t> seeds;
    std::int32_t mode = 0;
    std::int64_t seconds = 60;
    std::int64_t every = 30;
    std::int64_t lie = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--seed") {
            for (const char* p = argv[i + 1]; *p != '\0';) {
                char* end = nullptr;
                seeds.push_back(std::strtoull(p, &end, 10));
                p = *end == ',' ? end + 1 : end;
            }
        } else if (arg == "--mode") {
            mode = static_cast<std::int32_t>(number(argv[i + 1]));
        } else if (arg == "--seconds") {
            seconds = static_cast<std::int64_t>(number(argv[i + 1]));
        } else if (arg == "--tap-every") {
            every = std::max<std::int64_t>(1, static_cast<std::int64_t>(number(argv[i + 1])));
        } else if (arg == "--lie") {
            lie = std::strtoll(argv[i + 1], nullptr, 10);
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    for (const std::uint64_t seed : seeds) {
        if (const int status = make(seed, mode, seconds, every, lie); status != 0) {
            return status;
        }
    }
    return 0;
}

namespace {

int make(std::uint64_t seed, std::int32_t mode, std::int64_t seconds, std::int64_t every,
         std::int64_t lie) {
    const modes::ModeInfo* row = modes::find(mode);
    if (row == nullptr) {
        std::fprintf(stderr, "no mode %d\n", mode);
        return 2;
    }
    Game game(*row, seed);
    records::Record record;
    record.mode = mode;
    record.gameId = seed;
    record.events.push_back({.frame = 0, .kind = records::EventKind::start, .seed = seed});
    const bool timed = modes::timed(*row);
    const std::int64_t end = seconds * 30;
    std::int64_t frame = 0;
    std::int64_t nextTick = 30;
    int start = 0;
    while (!game.over) {
        const std::int64_t nextTap = frame + every;
        if (timed && nextTick < nextTap) {
            frame = nextTick;
            nextTick += 30;
            record.events.push_back({.frame = frame, .kind = records::EventKind::tick});
            if (--game.remaining <= 0) {
                game.over = true;
            }
            continue;
        }
        if (nextTap > end) {
            break;
        }
        frame = nextTap;
        const int byte = game.findMove(start);
        start += 37;
        if (byte < 0) {
            break;
        }
        record.events.push_back({.frame = frame,
                                 .kind = records::EventKind::group,
                                 .cell = static_cast<std::uint8_t>(byte)});
        game.tap(byte);
    }
    if (!game.over) {
        record.events.push_back({.frame = frame, .kind = records::EventKind::keyL});
    }
    record.finalScore = static_cast<std::int32_t>(game.score + lie);
    record.finalDigest = records::boardDigest(game.board);
    const std::vector<std::uint8_t> bytes = records::encode(record);
    const records::Verification check = records::verify(bytes);
    if ((check.verdict == records::Verdict::ok) != (lie == 0)) {
        std::fprintf(stderr, "the verifier disagrees with this game: %s\n", check.message.c_str());
        return 1;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::printf("{\"record\": \"%s\", \"score\": %d, \"frames\": %lld}\n",
                scores::encodeBase64(text).c_str(), game.score,
                static_cast<long long>(check.frames));
    return 0;
}

}  // namespace
