#include <initializer_list>
#include <string_view>

#include <gtest/gtest.h>

#include "persistence/save_stream.hpp"
#include "stream_builder.hpp"

namespace {

using test::Bytes;

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

Bytes ascii(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

SaveInfo smallGame() {
    SaveInfo info;
    info.current_level_ = 1;
    info.scores_ = 250;
    info.current_balls_[0][0] = BallInfo{1};
    info.current_balls_[0][2] = BallInfo{3};
    info.current_balls_[1][0] = BallInfo{2};
    return info;
}

// The stream for smallGame(), written byte by byte from the format's description.
TEST(SaveStreamWriter, WritesTheExactBytesOfASmallGame) {
    const Bytes expected = concat({
        // Header: root object 1, header id -1, version 1.0.
        {0x00, 0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0x00, 0, 0, 0},
        // Library 2.
        {0x0C, 0x02, 0, 0, 0, 0x41},
        ascii("Colorballs, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"),
        // Root: class with members and types, object 1, three members.
        {0x05, 0x01, 0, 0, 0, 0x17},
        ascii("SaveController+SaveInfo"),
        {0x03, 0, 0, 0, 0x0E},
        ascii("current_level_"),
        {0x07},
        ascii("scores_"),
        {0x0E},
        ascii("current_balls_"),
        // Member types: primitive, primitive, class; Int32, Int32, "BallInfo[,]" of library 2.
        {0x00, 0x00, 0x04, 0x08, 0x08, 0x0B},
        ascii("BallInfo[,]"),
        {0x02, 0, 0, 0},
        // The class's library, then the values: mode 1, score 250, a reference to object 3.
        {0x02, 0, 0, 0, 0x01, 0, 0, 0, 0xFA, 0, 0, 0, 0x09, 0x03, 0, 0, 0},
        // Array 3: rectangular, rank 2, lengths 11 and 15, elements of class "BallInfo".
        {0x07, 0x03, 0, 0, 0, 0x02, 0x02, 0, 0, 0, 0x0B, 0, 0, 0, 0x0F, 0, 0, 0, 0x04, 0x08},
        ascii("BallInfo"),
        {0x02, 0, 0, 0},
        // [0,0] -> 4, [0,1] null, [0,2] -> 5, 12 nulls, [1,0] -> 6, 149 nulls.
        {0x09, 0x04, 0,    0,    0,    0x0A, 0x09, 0x05, 0,    0,
         0,    0x0D, 0x0C, 0x09, 0x06, 0,    0,    0,    0x0D, 0x95},
        // Object 4: the class in full, one Int32 member "color_", colour 1.
        {0x05, 0x04, 0, 0, 0, 0x08},
        ascii("BallInfo"),
        {0x01, 0, 0, 0, 0x06},
        ascii("color_"),
        {0x00, 0x08, 0x02, 0, 0, 0, 0x01, 0, 0, 0},
        // Objects 5 and 6 by the class of object 4: colours 3 and 2.
        {0x01, 0x05, 0, 0, 0, 0x04, 0, 0, 0, 0x03, 0, 0, 0},
        {0x01, 0x06, 0, 0, 0, 0x04, 0, 0, 0, 0x02, 0, 0, 0},
        // End.
        {0x0B},
    });
    EXPECT_EQ(persistence::writeSaveStream(smallGame()), expected);
}

TEST(SaveStreamWriter, CompactsNullRuns) {
    // An empty board: all 165 cells in one run; a full board: no null record at all.
    SaveInfo empty;
    Bytes stream = persistence::writeSaveStream(empty);
    const Bytes tail = {0x0D, 165, 0x0B};
    ASSERT_GE(stream.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), stream.end() - 3));

    SaveInfo full;
    for (auto& column : full.current_balls_) {
        for (auto& cell : column) {
            cell = BallInfo{0};
        }
    }
    stream = persistence::writeSaveStream(full);
    // 165 objects: one in full (35 bytes), 164 by id (13 bytes), each referenced (5 bytes).
    EXPECT_EQ(stream.size(),
              persistence::writeSaveStream(empty).size() - 2 + 165 * 5 + 35 + 164 * 13);
}

SaveInfo patterned(std::int32_t level, std::int32_t score, int seed) {
    SaveInfo info;
    info.current_level_ = level;
    info.scores_ = score;
    const int colours = 4 + level;
    for (int x = 0; x < kSavedBoardColumns; ++x) {
        // Columns of varying height, some empty, as the board leaves them.
        int height = (x * 7 + seed * 3) % (kSavedBoardRows + 1);
        for (int y = 0; y < height; ++y) {
            info.current_balls_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                BallInfo{(x + y * 3 + seed) % colours};
        }
    }
    return info;
}

TEST(SaveStream, RoundTripsExactly) {
    std::vector<SaveInfo> games = {SaveInfo{},
                                   smallGame(),
                                   patterned(0, 0, 1),
                                   patterned(1, 123456, 2),
                                   patterned(2, INT32_MAX, 3),
                                   patterned(2, 5, 4)};
    SaveInfo full;
    full.current_level_ = 2;
    for (int x = 0; x < kSavedBoardColumns; ++x) {
        for (int y = 0; y < kSavedBoardRows; ++y) {
            full.current_balls_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                BallInfo{(x * kSavedBoardRows + y) % 6};  // every colour of Hard
        }
    }
    games.push_back(full);
    for (const auto& game : games) {
        auto result = persistence::readSaveStream(persistence::writeSaveStream(game));
        ASSERT_TRUE(result.info.has_value()) << result.error;
        EXPECT_EQ(*result.info, game);
    }
}

TEST(SaveStreamReader, AcceptsEveryValidEncoding) {
    using Nulls = test::Style::Nulls;
    struct Case {
        const char* name;
        test::Style style;
    };
    const Case cases[] = {
        {"runs of nulls", {}},
        {"single nulls", {.nulls = Nulls::Singles}},
        {"long null records", {.nulls = Nulls::BigRuns}},
        {"balls inline", {.inlineBalls = true}},
        {"array inline", {.inlineArray = true}},
        {"array and balls inline",
         {.nulls = Nulls::Singles, .inlineBalls = true, .inlineArray = true}},
        {"class in full every time", {.classEveryTime = true}},
        {"no member types", {.untyped = true}},
        {"no member types, inline", {.inlineBalls = true, .untyped = true}},
        {"array before the root", {.arrayFirst = true}},
        {"explicit lower bounds", {.offsetArray = true}},
        {"trailing zeros", {.trailingZeros = 3000}},
    };
    const SaveInfo games[] = {patterned(0, 10, 5), patterned(2, 99999, 6), SaveInfo{}};
    for (const auto& c : cases) {
        for (const auto& game : games) {
            auto result = persistence::readSaveStream(test::encode(game, c.style));
            ASSERT_TRUE(result.info.has_value()) << c.name << ": " << result.error;
            EXPECT_EQ(*result.info, game) << c.name;
        }
    }
}

TEST(SaveStreamReader, AcceptsALibraryRecordBeforeAnyObject) {
    test::StreamBuilder b;
    b.header().library(2).saveInfoTyped(1, 0, 5).ref(3);
    b.library(4, "Late library").arrayHeader(3).ref(10).nulls256(164);
    b.library(5, "Another").ballFull(10, 2).end();
    auto result = persistence::readSaveStream(b.bytes);
    ASSERT_TRUE(result.info.has_value()) << result.error;
    EXPECT_EQ(result.info->current_balls_[0][0], BallInfo{2});
}

}  // namespace
