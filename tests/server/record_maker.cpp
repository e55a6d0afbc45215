// Plays a game of 컬러볼 with the board's rules alone, as the record format describes them, and
// prints its record: the service's tests and benchmarks submit games made here.
//
//   cb_server_record_maker --seed S[,S2,...] --mode M --seconds T [--tap-every F] [--lie N]
//                          [--later continue|resume[=SEED],...]
//
// Prints {"record": base64, "score": N, "frames": F}, one line per seed. The game taps a group (the
// first one found from a position that moves on each tap) every F frames (default 30) until T
// seconds have passed or the game is over, then ends with the L key; a Time game ticks its
// countdown every 30 frames and may run out first. --lie N makes the record claim N points more
// than it scores (a record that reads but does not replay). --later plays on after the first part:
// each `continue` ends the part (with L) and goes on after an advertisement on a fresh board,
// each `resume` leaves the game and resumes it at once, and every later part plays T seconds
// more; their seeds follow from the first (records::laterSeed) unless one is given with =SEED.
// Every record is checked with the verifier before it is printed; the tool fails when the
// verifier disagrees.
#include <cstdio>
#include <cstdlib>
#include <optional>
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
        const core::Outcome out = records::playDrawing(board, m, colours, draws);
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

// A later board: a continue or a resume, from the seed that follows unless one is picked.
struct Later {
    bool resume = false;
    std::optional<std::uint64_t> seed;
};

struct Plan {
    std::int32_t mode = 0;
    std::int64_t seconds = 60;
    std::int64_t every = 30;
    std::int64_t lie = 0;
    std::vector<Later> later;
};

int make(std::uint64_t seed, const Plan& plan);

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::uint64_t> seeds;
    Plan plan;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--seed") {
            for (const char* p = argv[i + 1]; *p != '\0';) {
                char* end = nullptr;
                seeds.push_back(std::strtoull(p, &end, 10));
                p = *end == ',' ? end + 1 : end;
            }
        } else if (arg == "--mode") {
            plan.mode = static_cast<std::int32_t>(number(argv[i + 1]));
        } else if (arg == "--seconds") {
            plan.seconds = static_cast<std::int64_t>(number(argv[i + 1]));
        } else if (arg == "--tap-every") {
            plan.every = std::max<std::int64_t>(1, static_cast<std::int64_t>(number(argv[i + 1])));
        } else if (arg == "--lie") {
            plan.lie = std::strtoll(argv[i + 1], nullptr, 10);
        } else if (arg == "--later") {
            std::string list = argv[i + 1];
            for (std::size_t at = 0; at < list.size();) {
                std::size_t comma = list.find(',', at);
                comma = comma == std::string::npos ? list.size() : comma;
                const std::string item = list.substr(at, comma - at);
                const std::size_t equals = item.find('=');
                const std::string kind = item.substr(0, equals);
                if (kind != "continue" && kind != "resume") {
                    std::fprintf(stderr, "unknown later board %s\n", item.c_str());
                    return 2;
                }
                Later later{kind == "resume", std::nullopt};
                if (equals != std::string::npos) {
                    later.seed = number(item.c_str() + equals + 1);
                }
                plan.later.push_back(later);
                at = comma + 1;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    for (const std::uint64_t seed : seeds) {
        if (const int status = make(seed, plan); status != 0) {
            return status;
        }
    }
    return 0;
}

namespace {

int make(std::uint64_t seed, const Plan& plan) {
    const modes::ModeInfo* row = modes::find(plan.mode);
    if (row == nullptr) {
        std::fprintf(stderr, "no mode %d\n", plan.mode);
        return 2;
    }
    Game game(*row, seed);
    records::Record record;
    record.mode = plan.mode;
    record.gameId = seed;
    record.events.push_back({.frame = 0, .kind = records::EventKind::start, .seed = seed});
    const bool timed = modes::timed(*row);
    std::int64_t frame = 0;
    std::int64_t nextTick = 30;
    int start = 0;
    bool picked = false;
    for (std::size_t part = 0; part <= plan.later.size(); ++part) {
        const std::int64_t end = frame + plan.seconds * 30;
        while (!game.over) {
            const std::int64_t nextTap = frame + plan.every;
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
        const Later* next = part < plan.later.size() ? &plan.later[part] : nullptr;
        if (next != nullptr && next->resume) {
            if (game.over || timed) {
                std::fprintf(stderr, "a game that is over or timed cannot be left and resumed\n");
                return 2;
            }
        } else if (!game.over) {
            record.events.push_back({.frame = frame, .kind = records::EventKind::keyL});
        }
        if (next == nullptr) {
            break;
        }
        picked = picked || next->seed.has_value();
        const std::uint64_t laterSeed = next->seed.value_or(records::laterSeed(seed, part + 1));
        game.draws.reseed(laterSeed);
        if (next->resume) {
            record.events.push_back({.frame = frame,
                                     .kind = records::EventKind::leave,
                                     .digest = records::boardDigest(game.board),
                                     .score = game.score});
            record.events.push_back({.frame = frame,
                                     .kind = records::EventKind::resume,
                                     .seed = laterSeed,
                                     .bombs = 3,
                                     .rows = 3,
                                     .undos = 3});
        } else {
            record.events.push_back(
                {.frame = frame, .kind = records::EventKind::continued, .seed = laterSeed});
            game.board = records::dealBoard(game.draws, game.colours);
            game.remaining = core::kStartSeconds;
            game.over = false;
            nextTick = frame + 30;
        }
    }
    record.finalScore = static_cast<std::int32_t>(game.score + plan.lie);
    record.finalDigest = records::boardDigest(game.board);
    const std::vector<std::uint8_t> bytes = records::encode(record);
    const records::Verification check = records::verify(bytes);
    const records::Verification ranked = records::verify(bytes, records::LaterSeeds::derived);
    if ((check.verdict == records::Verdict::ok) != (plan.lie == 0) ||
        (ranked.verdict == records::Verdict::ok) != (plan.lie == 0 && !picked)) {
        std::fprintf(stderr, "the verifier disagrees with this game: %s / %s\n",
                     check.message.c_str(), ranked.message.c_str());
        return 1;
    }
    const std::string text(bytes.begin(), bytes.end());
    std::printf("{\"record\": \"%s\", \"score\": %d, \"frames\": %lld}\n",
                scores::encodeBase64(text).c_str(), game.score,
                static_cast<long long>(check.frames));
    return 0;
}

}  // namespace
