/*
 * These tests check the path of a saved game from SaveInfo through a binary stream to Base64 text
 * and back. The Base64 layer is tested alone first, then the whole path, including damaged text
 * and the fuzzer's seed files. Bad input must give an empty optional, and LogCapture verifies when
 * a warning goes with it.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "persistence/codec.hpp"
#include "persistence/save_data.hpp"
#include "persistence/save_stream.hpp"
#include "test_support.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::LogLevel;

std::vector<std::uint8_t> bytesOf(std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (auto [plain, encoded] : vectors) {
        EXPECT_EQ(persistence::base64Encode(bytesOf(plain)), encoded);
        auto decoded = persistence::base64Decode(encoded, 100);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(*decoded, bytesOf(plain));
    }
    // Covers every byte value, and since 256 leaves a remainder of 1 when divided by 3, a padded
    // last group as well.
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i) {
        all[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(persistence::base64Decode(persistence::base64Encode(all), 1000), all);
}

TEST(Base64, RejectsWhatIsNotBase64) {
    // Covers incomplete groups, too much padding, "=" before the end, data after padding, and
    // characters outside the standard alphabet, including the "-" and "_" of the URL variant.
    const char* bad[] = {"Zg=",  "Zg",           "Z===", "Zm9v!A==", "Zm=v",
                         "=Zm9", "Zm9vYg==Zm9v", "Zm9-", "Zm9_",     "Zg==="};
    for (const char* text : bad) {
        EXPECT_FALSE(persistence::base64Decode(text, 100).has_value()) << text;
    }
    // Line breaks and spaces are skipped, as other writers may wrap lines.
    EXPECT_EQ(persistence::base64Decode("Zm9v\r\nYmFy ", 100), bytesOf("foobar"));
    // No more than the caller allows.
    EXPECT_FALSE(persistence::base64Decode("Zm9vYmFy", 5).has_value());
    // The limit counts decoded bytes, not characters: these 8 characters hold 6 bytes, so 6 is
    // just enough and 5 is not.
    EXPECT_TRUE(persistence::base64Decode("Zm9vYmFy", 6).has_value());
}

// Returns an equal value on each call, so tests can compare a decoded game with a fresh one.
SaveInfo sample() {
    SaveInfo info;
    info.current_level_ = 2;
    info.scores_ = 4321;
    info.current_balls_[3][0] = BallInfo{5};
    info.current_balls_[3][1] = BallInfo{0};
    return info;
}

TEST(SaveData, RoundTripsThroughBase64Text) {
    std::string text = persistence::encodeSaveData(sample());
    EXPECT_EQ(
        text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
        std::string::npos);
    EXPECT_EQ(text.size() % 4, 0u);
    // Eight characters carry six bytes, 00 01 00 00 00 FF: the record byte, the 1 as a
    // little-endian 32-bit number, and the first byte of -1.
    EXPECT_EQ(text.substr(0, 8), "AAEAAAD/");  // the header: record 0, root object 1, -1
    test_support::LogCapture log;
    auto back = persistence::decodeSaveData(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, sample());
    EXPECT_TRUE(log.lines().empty());
}

TEST(SaveData, ReadsTheSerializersWholeBufferWithZerosAfterTheStream) {
    auto stream = persistence::writeSaveStream(sample());
    // Zeros after the end of the stream are accepted, unlike the "AAAB" case below, whose bytes 00
    // 00 01 are not all zero.
    stream.resize(8192, 0);  // a serializer's working buffer
    auto back = persistence::decodeSaveData(persistence::base64Encode(stream));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, sample());
}

TEST(SaveData, InvalidTextIsNoSavedGameWithAWarning) {
    std::string good = persistence::encodeSaveData(sample());
    const std::string bad[] = {
        "not base64 at all!",
        good.substr(0, good.size() - 4),  // truncated stream
        good.substr(0, good.size() - 1),  // not a whole Base64 group
        good + "AAAB",                    // stream followed by other data
        persistence::base64Encode(bytesOf("some other bytes")),
        std::string(2'000'000, 'A'),  // more than any saved game
    };
    for (const auto& text : bad) {
        // A new capture for each text, so the count of one warning belongs to that text alone.
        test_support::LogCapture log;
        EXPECT_FALSE(persistence::decodeSaveData(text).has_value()) << text.substr(0, 40);
        EXPECT_EQ(log.count(LogLevel::Warning), 1) << text.substr(0, 40);
    }
    test_support::LogCapture log;
    // Empty text also yields no game, but silently, unlike damaged text.
    EXPECT_FALSE(persistence::decodeSaveData("").has_value());
    EXPECT_TRUE(log.lines().empty());
}

TEST(SaveData, EverySeedOfTheFuzzCorpusIsAValidSavedGame) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CB_FUZZ_CORPUS_DIR)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Stream-buffer iterators copy each byte as it is; formatted reading would skip bytes that
        // look like white space. The seeds are raw streams, so they go to readSaveStream without
        // Base64 decoding.
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        auto result = persistence::readSaveStream(bytes);
        EXPECT_TRUE(result.info.has_value()) << entry.path() << ": " << result.error;
        ++seeds;
    }
    // Without this an empty corpus directory would pass, as the loop would check nothing.
    EXPECT_GT(seeds, 0);
}

}  // namespace
