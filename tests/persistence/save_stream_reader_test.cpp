/*
 * Feeds hand-built byte streams to persistence::readSaveStream and checks which of them it takes
 * as a saved game. A good stream is written in order: header, library, root object 1, board array
 * 3, ball 4, end. The helpers hand back the builder they were given, so a case can stop at a
 * chosen point and go on with a record of its own. A refusal shows as an empty info. The good
 * stream is tested by itself first, since the refusals mean little unless it is accepted.
 */
#include <cstdint>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

#include "persistence/save_stream.hpp"
#include "stream_builder.hpp"

namespace {

using test::Bytes;
using test::StreamBuilder;

// A valid game: mode `level`, score 5, one ball of `color` at [0,0].
StreamBuilder& root(StreamBuilder& b, std::int32_t level = 0, std::int32_t score = 5) {
    // The last value written is a reference to object 3, the board, so board() or another record
    // with id 3 has to follow for the game to be complete.
    return b.header().library().saveInfoTyped(1, level, score).ref(3);
}
// Cell [0,0] refers to object 4 and the rest are null: 1 + 164 = 165 = 11 * 15 cells. Object 4
// itself is still owed, and the caller adds it before end().
StreamBuilder& board(StreamBuilder& b) {
    return b.arrayHeader(3).ref(4).nulls256(164);
}
// Colour comes before score here, while root() takes the score second: valid(1, 2, score) is mode
// 1 with a ball of colour 2.
Bytes valid(std::int32_t level = 0, std::int32_t color = 2, std::int32_t score = 5) {
    StreamBuilder b;
    board(root(b, level, score)).ballFull(4, color).end();
    return b.bytes;
}

TEST(SaveStreamReader, TheBaseCaseIsValid) {
    auto result = persistence::readSaveStream(valid());
    ASSERT_TRUE(result.info.has_value()) << result.error;
    EXPECT_EQ(result.info->scores_, 5);
    EXPECT_EQ(result.info->current_balls_[0][0], BallInfo{2});
}

// The mode sets how many colours exist: 4 + level for levels 0 to 2, counted from 0. The same
// colour can therefore be good in one mode and bad in another, as 4 is in modes 1 and 0.
TEST(SaveStreamReader, ColoursMustBelongToTheMode) {
    struct Case {
        std::int32_t level;
        std::int32_t color;
        bool accepted;
    };
    // Modes 0, 1 and 2 are each tried with their last colour and the one after it: 3 and 4, 4 and
    // 5, 5 and 6. Levels 3, -1 and 7 come with colours 0 and 1, which the valid modes have, so the
    // level itself must cause the refusal.
    const Case cases[] = {{0, 0, true},  {0, 3, true},   {0, 4, false}, {1, 4, true},
                          {1, 5, false}, {2, 5, true},   {2, 6, false}, {2, -1, false},
                          {3, 0, false}, {-1, 0, false}, {7, 1, false}};
    for (const auto& c : cases) {
        auto result = persistence::readSaveStream(valid(c.level, c.color));
        EXPECT_EQ(result.info.has_value(), c.accepted) << c.level << " " << c.color;
    }
}

TEST(SaveStreamReader, ANegativeScoreIsNoSavedGame) {
    // Zero is the lowest score allowed; the other values are its neighbours and both ends of the
    // 32-bit range.
    const std::pair<std::int32_t, bool> cases[] = {
        {0, true}, {1, true}, {INT32_MAX, true}, {-1, false}, {INT32_MIN, false}};
    for (const auto& [score, accepted] : cases) {
        auto result = persistence::readSaveStream(valid(1, 2, score));
        EXPECT_EQ(result.info.has_value(), accepted) << score << " " << result.error;
        // A refused stream has no info to look into, so the score is compared just for the
        // accepted ones.
        if (accepted) {
            EXPECT_EQ(result.info->scores_, score);
        }
    }
}

TEST(SaveStreamReader, RejectsMalformedStreams) {
    struct Case {
        const char* name;
        std::function<void(StreamBuilder&)> build;
    };
    // Each lambda has a type of its own; turning them into std::function lets them share one
    // array.
    auto custom = [](auto&& f) { return std::function<void(StreamBuilder&)>(f); };
    // Most cases keep the rest of the stream consistent, so that the named flaw alone can cause
    // the refusal. Zeros after the end record are allowed, which is why "bytes after the end" puts
    // a 1 behind its zero.
    const Case cases[] = {
        {"empty", custom([](StreamBuilder&) {})},
        {"header only", custom([](StreamBuilder& b) { b.header(); })},
        {"no end record", custom([](StreamBuilder& b) { board(root(b)).ballFull(4, 2); })},
        {"bytes after the end",
         custom([](StreamBuilder& b) { board(root(b)).ballFull(4, 2).end().u8(0).u8(1); })},
        {"other version", custom([](StreamBuilder& b) {
             // The root id stays 1; the version becomes 2.0 in place of 1.0.
             b.header(1, 2, 0).library().saveInfoTyped(1, 0, 5).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"no header", custom([](StreamBuilder& b) {
             b.library().saveInfoTyped(1, 0, 5).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"unknown record", custom([](StreamBuilder& b) { root(b).u8(0x15).end(); })},
        {"string record", custom([](StreamBuilder& b) {
             board(root(b)).ballFull(4, 2).u8(6).i32(9).str("x").end();
         })},
        {"array 15 by 11", custom([](StreamBuilder& b) {
             // 15 * 11 is 165 too, so the cells add up and just the swapped lengths can give the
             // array away.
             root(b).arrayHeader(3, 15, 11).ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"array 10 by 15", custom([](StreamBuilder& b) {
             // The cells fit the smaller array exactly, 1 + 149 = 150 = 10 * 15, so a check of the
             // count against the array's own lengths would not catch it.
             root(b).arrayHeader(3, 10, 15).ref(4).nulls256(149).ballFull(4, 2).end();
         })},
        {"array of rank 1", custom([](StreamBuilder& b) {
             // The array record by hand: 7, id 3, the kind of array, rank, lengths, then element
             // type 4 with class name and library 2. One dimension of 165 holds as many cells as
             // the board.
             root(b).u8(7).i32(3).u8(2).i32(1).i32(165).u8(4).str("BallInfo").i32(2);
             b.ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"jagged array", custom([](StreamBuilder& b) {
             // Differs from a good array in the kind byte alone: 1 for jagged where 2 means
             // rectangular.
             root(b).u8(7).i32(3).u8(1).i32(2).i32(11).i32(15).u8(4).str("BallInfo").i32(2);
             b.ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"offset array not at 0", custom([](StreamBuilder& b) {
             // Kind 5 carries a lower bound for each dimension after the lengths, here 1 and 0.
             // The kind is allowed, but its bounds must be 0.
             root(b).u8(7).i32(3).u8(5).i32(2).i32(11).i32(15).i32(1).i32(0).u8(4);
             b.str("BallInfo").i32(2).ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"array of objects", custom([](StreamBuilder& b) {
             // Element type 2 stands where 4 belongs, and no class name or library follows it.
             root(b).u8(7).i32(3).u8(2).i32(2).i32(11).i32(15).u8(2);
             b.ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"too many nulls", custom([](StreamBuilder& b) {
             root(b).arrayHeader(3).ref(4).nulls256(165).ballFull(4, 2).end();
         })},
        {"too few cells",
         custom([](StreamBuilder& b) { root(b).arrayHeader(3).ref(4).nulls256(163).end(); })},
        {"empty null run", custom([](StreamBuilder& b) {
             // A run of 0 adds no cell, so the total is still 165; the empty run itself is what
             // must be refused.
             root(b).arrayHeader(3).nulls256(0).ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"negative null run", custom([](StreamBuilder& b) {
             // The other records already fill the 165 cells, so a reader that passed over the run
             // of -1 would accept the stream.
             root(b).arrayHeader(3).nulls(-1).ref(4).nulls256(164).ballFull(4, 2).end();
         })},
        {"huge null run", custom([](StreamBuilder& b) {
             // One cell is filled before the run, and 1 + INT32_MAX overflows 32 bits. The run has
             // to be compared with the cells left, not added first.
             root(b).arrayHeader(3).ref(4).nulls(INT32_MAX).ballFull(4, 2).end();
         })},
        {"cell refers to nothing", custom([](StreamBuilder& b) {
             root(b).arrayHeader(3).ref(99).nulls256(164).ballFull(4, 2).end();
         })},
        {"root refers to nothing", custom([](StreamBuilder& b) {
             b.header(42).library().saveInfoTyped(1, 0, 5).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"root is a ball", custom([](StreamBuilder& b) {
             b.header(4).library().saveInfoTyped(1, 0, 5).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"board member missing", custom([](StreamBuilder& b) {
             b.header().library().saveInfoTyped(1, 0, 5).null();
             board(b).ballFull(4, 2).end();
         })},
        {"board refers to the root", custom([](StreamBuilder& b) {
             // Object 1 exists but is the root itself, so following the reference would lead back
             // to where it began.
             b.header().library().saveInfoTyped(1, 0, 5).ref(1);
             board(b).ballFull(4, 2).end();
         })},
        {"board refers to a ball", custom([](StreamBuilder& b) {
             b.header().library().saveInfoTyped(1, 0, 5).ref(4).ballFull(4, 2).end();
         })},
        {"cell refers to the array",
         custom([](StreamBuilder& b) { root(b).arrayHeader(3).ref(3).nulls256(164).end(); })},
        {"cell refers to the root",
         custom([](StreamBuilder& b) { root(b).arrayHeader(3).ref(1).nulls256(164).end(); })},
        {"ball shared by two cells", custom([](StreamBuilder& b) {
             // The count is right, 2 + 163 = 165, but each ball object may belong to one cell
             // only.
             root(b).arrayHeader(3).ref(4).ref(4).nulls256(163).ballFull(4, 2).end();
         })},
        {"object outside the game",
         custom([](StreamBuilder& b) { board(root(b)).ballFull(4, 2).ballById(5, 4, 1).end(); })},
        {"object id twice",
         custom([](StreamBuilder& b) { board(root(b)).ballFull(4, 2).ballById(4, 4, 1).end(); })},
        {"class id of no class",
         custom([](StreamBuilder& b) { board(root(b)).ballById(4, 77, 2).end(); })},
        {"class id of the root's class",
         custom([](StreamBuilder& b) { board(root(b)).ballById(4, 1, 2).end(); })},
        {"unknown class", custom([](StreamBuilder& b) {
             // The full ball record by hand: 5, object id 4, class name, member count, member
             // name, type bytes 0 and 8 for Int32, library 2, colour 2. The class name is the one
             // thing changed.
             board(root(b))
                 .u8(5)
                 .i32(4)
                 .str("Ball")
                 .i32(1)
                 .str("color_")
                 .u8(0)
                 .u8(8)
                 .i32(2)
                 .i32(2)
                 .end();
         })},
        {"extra member", custom([](StreamBuilder& b) {
             board(root(b)).u8(5).i32(4).str("BallInfo").i32(2).str("color_").str("x");
             b.u8(0).u8(0).u8(8).u8(8).i32(2).i32(2).i32(0).end();
         })},
        {"other member name", custom([](StreamBuilder& b) {
             board(root(b))
                 .u8(5)
                 .i32(4)
                 .str("BallInfo")
                 .i32(1)
                 .str("colour")
                 .u8(0)
                 .u8(8)
                 .i32(2)
                 .i32(2)
                 .end();
         })},
        {"repeated member", custom([](StreamBuilder& b) {
             // The member count is still 3, but current_level_ stands twice and scores_ is absent,
             // so counting members is not enough.
             b.header().library().u8(5).i32(1).str("SaveController+SaveInfo").i32(3);
             b.str("current_level_").str("current_level_").str("current_balls_");
             b.u8(0).u8(0).u8(4).u8(8).u8(8).str("BallInfo[,]").i32(2).i32(2).i32(0).i32(0).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"Int64 member", custom([](StreamBuilder& b) {
             // Type 9 makes the value eight bytes wide, written as two halves with the low one
             // first: 2, then 0. The number would fit a colour; its type is refused.
             board(root(b)).u8(5).i32(4).str("BallInfo").i32(1).str("color_").u8(0).u8(9).i32(2);
             b.i32(2).i32(0).end();
         })},
        {"board member typed as a string", custom([](StreamBuilder& b) {
             b.header().library().u8(5).i32(1).str("SaveController+SaveInfo").i32(3);
             b.str("current_level_").str("scores_").str("current_balls_");
             b.u8(0).u8(0).u8(1).u8(8).u8(8).i32(2).i32(0).i32(0).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"board member of another class", custom([](StreamBuilder& b) {
             b.header().library().u8(5).i32(1).str("SaveController+SaveInfo").i32(3);
             b.str("current_level_").str("scores_").str("current_balls_");
             // The name lacks the comma of "BallInfo[,]". The two 2s after it are the library of
             // the member's class and that of the root's class.
             b.u8(0).u8(0).u8(4).u8(8).u8(8).str("BallInfo[]").i32(2).i32(2).i32(0).i32(0).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"unknown library", custom([](StreamBuilder& b) {
             b.header().library().saveInfoTyped(1, 0, 5, 9).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"library id twice", custom([](StreamBuilder& b) {
             b.header().library().library().saveInfoTyped(1, 0, 5).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"too many libraries", custom([](StreamBuilder& b) {
             b.header();
             for (int i = 0; i < 40; ++i) {
                 // The ids 100 to 139 are all different, so the refusal is for their number and
                 // not for a repeated id.
                 b.library(100 + i);
             }
             b.library().saveInfoTyped(1, 0, 5).ref(3);
             board(b).ballFull(4, 2).end();
         })},
        {"untyped integer of another type", custom([](StreamBuilder& b) {
             // Record 3 gives no member types, so the value brings its own: 8 for a typed
             // primitive, then 9 for Int64.
             board(root(b)).u8(3).i32(4).str("BallInfo").i32(1).str("color_").i32(2);
             b.u8(8).u8(9).i32(2).i32(0).end();
         })},
        {"untyped integer as a reference", custom([](StreamBuilder& b) {
             board(root(b)).u8(3).i32(4).str("BallInfo").i32(1).str("color_").i32(2).ref(1).end();
         })},
        {"string longer than the stream",
         custom([](StreamBuilder& b) { b.header().u8(12).i32(2).u8(0x7f).u8('a').u8('b'); })},
        {"string length above 2^31", custom([](StreamBuilder& b) {
             // Lengths are stored seven bits to a byte, low bits first, with the high bit set
             // while more follow. Four times 7 bits and the 4 of 0x0f give 2^32 - 1, which would
             // turn into -1 in a signed 32-bit integer.
             b.header().u8(12).i32(2).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x0f);
         })},
    };
    for (const auto& c : cases) {
        StreamBuilder b;
        c.build(b);
        auto result = persistence::readSaveStream(b.bytes);
        EXPECT_FALSE(result.info.has_value()) << c.name;
        // A refusal has to come with a reason.
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

// Tries each proper prefix, from no bytes to all but the last. The longest one holds the whole
// game and lacks just the end of the stream, so complete data alone must not be enough.
TEST(SaveStreamReader, RejectsEveryTruncation) {
    Bytes stream = valid();
    for (std::size_t size = 0; size < stream.size(); ++size) {
        Bytes cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(persistence::readSaveStream(cut).info.has_value()) << size;
    }
}

}  // namespace
