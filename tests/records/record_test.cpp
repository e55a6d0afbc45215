// The record's stored form and the verifier, without any scene: records built by hand on the
// boards the seeds deal, damaged bytes, and inputs the game could not have made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/modes.hpp"
#include "core/play.hpp"
#include "core/rules.hpp"
#include "core/saturating.hpp"
#include "records/record.hpp"
#include "records/verifier.hpp"
#include "tests/records/picked_seeds_record.hpp"

namespace {

using records::Event;
using records::EventKind;
using records::Record;
using records::Verdict;

constexpr std::uint64_t kSeed = 12345;

Event event(std::int64_t frame, EventKind kind) {
    Event e;
    e.frame = frame;
    e.kind = kind;
    return e;
}

Event start(std::uint64_t seed = kSeed) {
    Event e = event(0, EventKind::start);
    e.seed = seed;
    return e;
}

Event moveAt(std::int64_t frame, EventKind kind, core::Cell cell) {
    Event e = event(frame, kind);
    e.cell = records::cellByte(cell);
    return e;
}

// A game built by hand: its moves are played with the rules as the verifier plays them, so the
// record ends with the score and board they make.
struct HandGame {
    Record record;
    core::Board board;
    std::int32_t colours;
    engine::RandomStream draws;
    bool over = false;

    explicit HandGame(std::int32_t mode = 0, std::uint64_t seed = kSeed)
        : colours(modes::find(mode)->colours), draws(seed) {
        record.mode = mode;
        record.gameId = 77;
        record.events.push_back(start(seed));
        board = records::dealBoard(draws, colours);
    }

    // The first cell whose group has two balls or more.
    core::Cell someGroup() const {
        for (std::int32_t x = 0; x < core::kColumns; ++x) {
            for (std::int32_t y = 0; y < core::kRows; ++y) {
                if (core::collect(board, {core::Move::Kind::Group, {x, y}}).size() >= 2) {
                    return {x, y};
                }
            }
        }
        return {0, 0};
    }

    // Plays a move on the hand-kept board (as the game would) and records it.
    void play(std::int64_t frame, core::Move::Kind kind, core::Cell cell) {
        const EventKind k = kind == core::Move::Kind::Group  ? EventKind::group
                            : kind == core::Move::Kind::Bomb ? EventKind::bomb
                                                             : EventKind::row;
        record.events.push_back(moveAt(frame, k, cell));
        apply({kind, cell});
    }
    void apply(const core::Move& m) {
        if (over) {
            return;  // the game is over: later taps reach no board
        }
        const core::Outcome out = records::playDrawing(board, m, colours, draws);
        board = out.board;
        record.finalScore = saturatingAdd(record.finalScore, out.points);
        over = !out.movesLeft;
    }
    void end(std::int64_t frame, EventKind kind = EventKind::keyL) {
        record.events.push_back(event(frame, kind));
    }
    // After an end: a continue on a fresh board drawn from `seed`.
    void continueOn(std::int64_t frame, std::uint64_t seed) {
        Event e = event(frame, EventKind::continued);
        e.seed = seed;
        record.events.push_back(e);
        draws.reseed(seed);
        board = records::dealBoard(draws, colours);
        over = false;
    }
    // The game is left with its board and score and goes on at once, its new columns drawn from
    // `seed`.
    void leaveAndResume(std::int64_t frame, std::uint64_t seed) {
        Event leave = event(frame, EventKind::leave);
        leave.digest = records::boardDigest(board);
        leave.score = record.finalScore;
        record.events.push_back(leave);
        Event resume = event(frame, EventKind::resume);
        resume.seed = seed;
        resume.bombs = resume.rows = resume.undos = 3;
        record.events.push_back(resume);
        draws.reseed(seed);
    }
    Record finished() {
        record.finalDigest = records::boardDigest(board);
        return record;
    }
};

records::Verification verifyRecord(const Record& r) {
    return records::verify(records::encode(r));
}

TEST(RecordFormat, EveryKindOfEventSurvivesTheStoredForm) {
    Record r;
    r.mode = 3;
    r.gameId = 0xfedcba9876543210ull;
    r.events.push_back(start(std::numeric_limits<std::uint64_t>::max()));
    r.events.push_back(moveAt(3, EventKind::group, {10, 14}));
    r.events.push_back(moveAt(200, EventKind::bomb, {0, 0}));
    r.events.push_back(moveAt(20'000, EventKind::row, {5, 7}));
    Event reward = event(20'001, EventKind::reward);
    reward.item = 1;
    reward.watched = true;
    r.events.push_back(reward);
    Event tick = event(20'031, EventKind::tick);
    tick.heldFrames = 150;
    r.events.push_back(tick);
    r.events.push_back(event(20'031, EventKind::hold));
    r.events.push_back(event(20'100, EventKind::release));
    r.events.push_back(event(20'100, EventKind::keyL));
    r.events.push_back(event(20'100, EventKind::giveUp));
    Event cont = event(20'500, EventKind::continued);
    cont.seed = 9;
    r.events.push_back(cont);
    Event leave = event(30'000, EventKind::leave);
    leave.digest = 0x0123456789abcdefull;
    leave.score = -5;
    r.events.push_back(leave);
    Event resume = event(30'000, EventKind::resume);
    resume.seed = 1;
    resume.bombs = 13;
    resume.rows = 0;
    resume.rewardFlags = 3;
    r.events.push_back(resume);
    r.finalScore = std::numeric_limits<std::int32_t>::min();
    r.finalDigest = 42;

    const std::vector<std::uint8_t> bytes = records::encode(r);
    const records::Decoded d = records::decode(bytes);
    ASSERT_TRUE(d.record) << d.error;
    EXPECT_EQ(*d.record, r);
    // Compact: a move a few frames after the last costs three bytes.
    Record one = r;
    one.events.push_back(moveAt(30'004, EventKind::group, {1, 1}));
    EXPECT_EQ(records::encode(one).size(), bytes.size() + 3);
}

// Damage of every kind is refused with a short message, and nothing of the bytes is replayed.
TEST(RecordFormat, DamagedBytesAreRefusedWithAShortMessage) {
    HandGame game;
    game.play(10, core::Move::Kind::Group, game.someGroup());
    game.end(20);
    const std::vector<std::uint8_t> good = records::encode(game.finished());
    ASSERT_EQ(records::verify(good).verdict, Verdict::ok);

    // Rewrites the check sum, so that the damage inside is what the reader meets.
    auto resealed = [](std::vector<std::uint8_t> bytes) {
        bytes.resize(bytes.size() - 4);
        // The check sum is CRC-32 of the rest, as zlib computes it.
        std::uint32_t c = 0xffffffffu;
        for (const std::uint8_t b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
        }
        c ^= 0xffffffffu;
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(c >> (8 * i)));
        }
        return bytes;
    };

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* says;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}, "not a game record"});
    cases.push_back({"another file",
                     {'P', 'K', 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                     "not a game record"});
    auto v2 = good;
    v2[4] = 2;
    cases.push_back({"a later format", v2, "format version 2"});
    auto rules = good;
    rules[5] = 9;
    cases.push_back({"later rules", resealed(rules), "rules version 9"});
    auto flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    cases.push_back({"a flipped bit", flipped, "check sum"});
    auto cut = good;
    cut.resize(cut.size() - 9);
    cases.push_back({"truncated", cut, "check sum"});
    auto resealedCut = good;
    resealedCut.resize(resealedCut.size() - 6);
    cases.push_back({"truncated and resealed", resealed(resealedCut), "ends too early"});
    auto tail = good;
    tail.insert(tail.end() - 4, 0);
    cases.push_back({"bytes past the end", resealed(tail), "past its end"});
    auto mode = good;
    mode[6] = 4;
    cases.push_back({"no such mode", resealed(mode), "mode 4"});
    // Header: magic, version, rules, mode, id 77, then the count.
    auto count = good;
    count[8] = 0xff;
    count.insert(count.begin() + 9, {0xff, 0xff, 0x7f});
    cases.push_back({"a huge event count", resealed(count), "claims"});
    auto kind = good;
    kind[10] = 99;  // the first event's kind, after its frame step
    cases.push_back({"an unknown event", resealed(kind), "unknown event kind 99"});
    HandGame offBoard;
    offBoard.record.events.push_back(moveAt(5, EventKind::group, {0, 0}));
    auto cell = records::encode(offBoard.finished());
    cell[cell.size() - 4 - 8 - 1 - 1] = 200;  // the move's cell byte, before score and digest
    cases.push_back({"a cell off the board", resealed(cell), "cell 200"});
    cases.push_back(
        {"too large", std::vector<std::uint8_t>(records::kMaxRecordBytes + 1, 0), "too large"});

    for (const Case& c : cases) {
        const records::Verification v = records::verify(c.bytes);
        EXPECT_EQ(v.verdict, Verdict::damaged) << c.name << ": " << v.message;
        EXPECT_NE(v.message.find(c.says), std::string::npos) << c.name << ": " << v.message;
        EXPECT_LT(v.message.size(), 120u) << c.name;
        EXPECT_EQ(records::exitStatus(v.verdict), 2);
    }
}

TEST(RecordFormat, A100MegabyteRecordIsRefusedByItsSize) {
    std::vector<std::uint8_t> huge(100u << 20, 0x43);
    std::copy_n("CBRD\x01", 5, huge.begin());
    const records::Verification v = records::verify(huge);
    EXPECT_EQ(v.verdict, Verdict::damaged);
    EXPECT_EQ(v.message, "damaged record: the record is too large (104857600 bytes, at most " +
                             std::to_string(records::kMaxRecordBytes) + ")");
}

TEST(Verifier, AGameOfMovesReplaysToItsScoreAndBoard) {
    for (const std::int32_t mode : {0, 1, 2}) {
        HandGame game(mode, kSeed + static_cast<std::uint64_t>(mode));
        std::int64_t frame = 10;
        for (int i = 0; i < 30; ++i, frame += 12) {
            game.play(frame, core::Move::Kind::Group, game.someGroup());
        }
        game.play(frame += 12, core::Move::Kind::Bomb, {5, 0});
        game.play(frame += 12, core::Move::Kind::Row, {2, 0});
        game.end(frame + 5);
        const Record r = game.finished();
        const records::Verification v = verifyRecord(r);
        EXPECT_EQ(v.verdict, Verdict::ok) << v.message;
        EXPECT_EQ(v.score, r.finalScore);
        EXPECT_GT(v.score, 0);
        EXPECT_EQ(v.seed, kSeed + static_cast<std::uint64_t>(mode));
        EXPECT_EQ(v.frames, frame + 5);
        EXPECT_EQ(records::exitStatus(v.verdict), 0);

        // A claimed score one point higher, or another final board, is a mismatch.
        Record more = r;
        ++more.finalScore;
        EXPECT_EQ(verifyRecord(more).verdict, Verdict::mismatch);
        Record board = r;
        board.finalDigest ^= 1;
        EXPECT_EQ(verifyRecord(board).verdict, Verdict::mismatch);
        EXPECT_EQ(records::exitStatus(Verdict::mismatch), 4);
    }
}

// A game's later boards follow from its first seed by a fixed mix: stored records with continues
// depend on every bit of it, so its values are pinned.
TEST(LaterSeeds, FollowFromTheFirstSeedAndTheirIndexAlone) {
    EXPECT_EQ(records::laterSeed(0, 1), 0x778b1aa9c29bc868ull);
    EXPECT_EQ(records::laterSeed(7, 1), 0x17657d56072d6c6cull);
    EXPECT_EQ(records::laterSeed(7, 2), 0xd3934b8ac6f64241ull);
    EXPECT_EQ(records::laterSeed((std::uint64_t{1} << 52) - 1, 3), 0x2ece72d1486c7bf2ull);
    // Neighbouring first seeds and indices give unrelated seeds, never the first seed again.
    std::vector<std::uint64_t> seen;
    for (std::uint64_t first = 0; first < 20; ++first) {
        for (std::uint64_t index = 1; index <= 50; ++index) {
            const std::uint64_t later = records::laterSeed(first, index);
            EXPECT_NE(later, first);
            seen.push_back(later);
        }
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::adjacent_find(seen.begin(), seen.end()), seen.end());
}

// The game's own check replays any later seed (records made while the game picked them); the
// score service's replays only the seeds that follow from the first, and names the board that
// does not.
TEST(LaterSeeds, OnlyTheRankedCheckRefusesAPickedSeed) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> continueSeed, resumeSeed, secondContinueSeed;
        const char* refused;  // nullptr: every later seed follows
    };
    const Case cases[] = {
        {"as the game plays", {}, {}, {}, nullptr},
        {"a continue from a picked seed", 99, {}, {}, "a continue drawn from seed 99"},
        {"a resume from a picked seed", {}, 5, {}, "a resume drawn from seed 5"},
        // The first later board's seed in the second's place: indices count.
        {"seeds in another order", {}, {}, records::laterSeed(kSeed, 1), "a continue"},
    };
    for (const Case& c : cases) {
        HandGame game(1);
        game.play(10, core::Move::Kind::Group, game.someGroup());
        game.end(20);
        game.continueOn(25, c.continueSeed.value_or(records::laterSeed(kSeed, 1)));
        game.play(40, core::Move::Kind::Group, game.someGroup());
        game.leaveAndResume(50, c.resumeSeed.value_or(records::laterSeed(kSeed, 2)));
        game.play(60, core::Move::Kind::Group, game.someGroup());
        game.end(100);
        game.continueOn(110, c.secondContinueSeed.value_or(records::laterSeed(kSeed, 3)));
        game.play(120, core::Move::Kind::Group, game.someGroup());
        game.end(130);
        const std::vector<std::uint8_t> bytes = records::encode(game.finished());

        const records::Verification any = records::verify(bytes);
        EXPECT_EQ(any.verdict, Verdict::ok) << c.name << ": " << any.message;
        EXPECT_GT(any.score, 0) << c.name;
        EXPECT_EQ(any.laterSeedsFollow, c.refused == nullptr) << c.name;
        const records::Verification ranked = records::verify(bytes, records::LaterSeeds::derived);
        EXPECT_EQ(ranked.laterSeedsFollow, c.refused == nullptr) << c.name;
        if (c.refused == nullptr) {
            EXPECT_EQ(ranked.verdict, Verdict::ok) << c.name << ": " << ranked.message;
            EXPECT_EQ(ranked.score, any.score) << c.name;
        } else {
            EXPECT_EQ(ranked.verdict, Verdict::mismatch) << c.name;
            EXPECT_NE(ranked.message.find(c.refused), std::string::npos)
                << c.name << ": " << ranked.message;
            EXPECT_EQ(ranked.seed, kSeed) << c.name;
        }
    }
}

// A record kept before the rule, its continue and resume on seeds the game picked, verifies as
// it did; the ranked check refuses it at its continue.
TEST(LaterSeeds, ARecordKeptBeforeTheRuleStillVerifies) {
    const std::span<const std::uint8_t> bytes(record_fixtures::kPickedLaterSeeds);
    const records::Verification any = records::verify(bytes);
    EXPECT_EQ(any.verdict, Verdict::ok) << any.message;
    EXPECT_EQ(any.score, 1444);
    EXPECT_EQ(any.seed, 7u);
    EXPECT_FALSE(any.laterSeedsFollow);
    const records::Verification ranked = records::verify(bytes, records::LaterSeeds::derived);
    EXPECT_EQ(ranked.verdict, Verdict::mismatch);
    EXPECT_NE(ranked.message.find("a continue drawn from seed"), std::string::npos)
        << ranked.message;
}

// Inputs the game could not have taken as they stand: the verifier does what the game would do
// with them, or calls the record a mismatch; it never skips them and calls it a match.
TEST(Verifier, ImpossibleInputsReplayAsTheGameWouldTakeThem) {
    {
        // A tap on an empty cell removes nothing: a record claiming points for it fails.
        HandGame game;
        const core::Cell top{3, 14};
        game.play(10, core::Move::Kind::Row, top);  // the top row goes; (3, 14) is empty now
        const std::int32_t afterRow = game.record.finalScore;
        game.record.events.push_back(moveAt(40, EventKind::group, top));
        game.end(50);
        Record r = game.finished();
        EXPECT_EQ(verifyRecord(r).verdict, Verdict::ok) << verifyRecord(r).message;
        r.finalScore = afterRow + 8;
        EXPECT_EQ(verifyRecord(r).verdict, Verdict::mismatch);
    }
    {
        // A fourth bomb without a refill: the button arms nothing, the tap plays the group.
        HandGame game;
        for (int i = 0; i < 3; ++i) {
            game.play(10 + 20 * i, core::Move::Kind::Bomb, {2 + 3 * i, 0});
        }
        const core::Cell cell = game.someGroup();
        game.record.events.push_back(moveAt(100, EventKind::bomb, cell));
        game.apply({core::Move::Kind::Group, cell});
        game.end(110);
        EXPECT_EQ(verifyRecord(game.finished()).verdict, Verdict::ok)
            << verifyRecord(game.finished()).message;
    }
    {
        // A second watched refill of the same kind grants nothing: the fourteenth bomb is a
        // group tap.
        HandGame game;
        std::int64_t frame = 10;
        for (int i = 0; i < 3; ++i, frame += 20) {
            game.play(frame, core::Move::Kind::Bomb, {1 + 4 * i, 0});
        }
        for (int twice = 0; twice < 2; ++twice) {
            Event reward = event(frame++, EventKind::reward);
            reward.item = 0;
            reward.watched = true;
            game.record.events.push_back(reward);
        }
        for (int i = 0; i < 10; ++i, frame += 20) {
            game.play(frame, core::Move::Kind::Bomb, {(i * 3) % 11, 0});
        }
        const core::Cell cell = game.someGroup();
        game.record.events.push_back(moveAt(frame, EventKind::bomb, cell));
        game.apply({core::Move::Kind::Group, cell});
        game.end(frame + 10);
        EXPECT_EQ(verifyRecord(game.finished()).verdict, Verdict::ok)
            << verifyRecord(game.finished()).message;
    }

    {
        // A take-back restores the board and the score before the last removal, and gives back
        // the item that removal used; with nothing to take back it does nothing.
        HandGame game;
        game.record.events.push_back(event(5, EventKind::undo));  // nothing to take back yet
        const core::Board start = game.board;
        game.play(10, core::Move::Kind::Bomb, {5, 0});
        game.record.events.push_back(event(40, EventKind::undo));
        game.board = start;
        game.record.finalScore = 0;
        // Three bombs after the take-back: the one taken back came back to the player.
        for (int i = 0; i < 3; ++i) {
            game.play(60 + 20 * i, core::Move::Kind::Bomb, {1 + 4 * i, 0});
        }
        game.end(200);
        const records::Verification v = verifyRecord(game.finished());
        EXPECT_EQ(v.verdict, Verdict::ok) << v.message;
    }

    // Orders of events the game cannot make.
    struct Case {
        const char* name;
        std::int32_t mode;
        std::vector<Event> after;  // after the start
    };
    Event cont = event(30, EventKind::continued);
    cont.seed = 5;
    Event leave = event(30, EventKind::leave);
    Event resume = event(30, EventKind::resume);
    const std::vector<Case> cases = {
        {"a continue while the game runs", 0, {cont, event(40, EventKind::keyL)}},
        {"a tick without a countdown", 0, {event(30, EventKind::tick), event(40, EventKind::keyL)}},
        {"a tick too early", 3, {event(29, EventKind::tick), event(40, EventKind::keyL)}},
        {"a tick too late", 3, {event(31, EventKind::tick), event(40, EventKind::keyL)}},
        {"seconds without ticks", 3, {event(95, EventKind::keyL)}},
        {"a Time game saved", 3, {leave}},
        {"a resume without a save", 0, {resume, event(40, EventKind::keyL)}},
        {"a second start", 0, {start(), event(40, EventKind::keyL)}},
        {"a record that ends in play", 0, {}},
        {"a hold between seconds", 3, {event(12, EventKind::hold), event(40, EventKind::keyL)}},
    };
    for (const Case& c : cases) {
        HandGame game(c.mode);
        for (const Event& e : c.after) {
            game.record.events.push_back(e);
        }
        const records::Verification v = verifyRecord(game.finished());
        EXPECT_EQ(v.verdict, Verdict::mismatch) << c.name << ": " << v.message;
    }

    // A score past the 32-bit range reads as damage; the largest one is simply not reached.
    HandGame game;
    game.end(10);
    Record most = game.finished();
    most.finalScore = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(verifyRecord(most).verdict, Verdict::mismatch);
}

// The countdown of a Time game: ticks every 30 frames, standing still while held, and the game
// ends when it reaches 0.
TEST(Verifier, ATimeGameRunsOutOnItsTicks) {
    HandGame game(3);
    std::int64_t frame = 0;
    // A pause from the second tick: held for 100 frames, then the seconds go on from its end.
    for (int second = 1; second <= 2; ++second) {
        frame += 30;
        game.record.events.push_back(event(frame, EventKind::tick));
    }
    game.record.events.push_back(event(frame, EventKind::hold));
    frame += 100;
    game.record.events.push_back(event(frame, EventKind::release));
    // The rest of the 30 seconds.
    for (int second = 3; second <= 30; ++second) {
        frame += 30;
        game.record.events.push_back(event(frame, EventKind::tick));
    }
    const Record r = game.finished();
    const records::Verification v = verifyRecord(r);
    EXPECT_EQ(v.verdict, Verdict::ok) << v.message;
    EXPECT_EQ(v.frames, frame);

    // One tick fewer: the game has not ended when the record does.
    Record shorter = r;
    shorter.events.pop_back();
    EXPECT_EQ(verifyRecord(shorter).verdict, Verdict::mismatch);
    // A move after the last tick reaches no board: it scores nothing.
    Record late = r;
    late.events.push_back(moveAt(frame + 1, EventKind::row, {0, 0}));
    EXPECT_EQ(verifyRecord(late).verdict, Verdict::ok) << verifyRecord(late).message;
    // A tap under the pause counts only in the frame the pause closed: then the countdown runs
    // again in that frame, or the game ends in it before the countdown looks again.
    {
        HandGame paused(3);
        paused.record.events.push_back(event(0, EventKind::hold));
        const core::Cell cell = paused.someGroup();
        paused.play(40, core::Move::Kind::Group, cell);
        paused.end(40);
        EXPECT_EQ(verifyRecord(paused.finished()).verdict, Verdict::ok)
            << verifyRecord(paused.finished()).message;
        // The same tap with the pause still up (the game ended a frame later) is not taken.
        Record stillUp = paused.finished();
        stillUp.events.back().frame = 41;
        EXPECT_EQ(verifyRecord(stillUp).verdict, Verdict::mismatch);
    }

    // Seconds held without an advertisement are refused.
    Record held = r;
    for (Event& e : held.events) {
        if (e.kind == EventKind::tick) {
            e.heldFrames = 1;
            break;
        }
    }
    EXPECT_EQ(verifyRecord(held).verdict, Verdict::mismatch);
}

}  // namespace
