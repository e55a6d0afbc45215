/*
 * Checks the built-in MD5 and Base64 against fixed answers and then against the library-backed
 * functions in the same namespace. Both comparisons share one set of sample texts, so every length
 * and byte mix goes through both algorithms.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "persistence/builtin_codec.hpp"
#include "persistence/codec.hpp"

namespace {

// Writes the high half of each byte first, so 0xd4 becomes "d4", matching the lowercase form that
// md5Hex returns.
std::string hex(const std::array<std::uint8_t, 16>& digest) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : digest) {
        text.push_back(kHex[b >> 4]);
        text.push_back(kHex[b & 15]);
    }
    return text;
}

// Texts of every length up to a few blocks (the padding of MD5 changes at 55/56 and 64 bytes;
// Base64's at every third byte), with all byte values.
std::vector<std::string> sampleTexts() {
    // The fixed seed gives the same texts on every run, so a failure reported by length can be
    // repeated.
    std::mt19937 random(7);
    std::vector<std::string> texts = {
        "", "a", "abc", "message digest", "컬러볼", std::string(1000, 'x')};
    for (std::size_t length = 0; length <= 200; ++length) {
        std::string text(length, '\0');
        for (char& c : text) {
            c = static_cast<char>(random() & 0xff);
        }
        texts.push_back(text);
    }
    return texts;
}

TEST(BuiltinCodec, Md5MatchesTheStandardVectorsAndOpenSsl) {
    // RFC 1321's test suite.
    EXPECT_EQ(hex(persistence::builtin::md5("")), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(hex(persistence::builtin::md5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(persistence::builtin::md5("abcdefghijklmnopqrstuvwxyz")),
              "c3fcd3d76192e4007dfb496cca67e13b");
    EXPECT_EQ(hex(persistence::builtin::md5("1234567890123456789012345678901234567890123456789012"
                                            "3456789012345678901234567890")),
              "57edf4a22be3c955ac49da2e2107b67a");
    for (const std::string& text : sampleTexts()) {
        ASSERT_EQ(hex(persistence::builtin::md5(text)), persistence::md5Hex(text))
            << "length " << text.size();
    }
}

TEST(BuiltinCodec, Base64MatchesOpenSslBothWays) {
    // Four bytes are one full group plus one byte over: "foo" gives "Zm9v", and the lone "b" gives
    // two characters and two padding signs.
    EXPECT_EQ(persistence::builtin::base64Encode(std::vector<std::uint8_t>{'f', 'o', 'o', 'b'}),
              "Zm9vYg==");
    for (const std::string& text : sampleTexts()) {
        const std::vector<std::uint8_t> bytes(text.begin(), text.end());
        const std::string encoded = persistence::builtin::base64Encode(bytes);
        ASSERT_EQ(encoded, persistence::base64Encode(bytes)) << "length " << text.size();
        // Decoding returns three bytes for every four characters, padding included. Four input
        // bytes become eight characters and then six bytes, so the result is cut to the original
        // length before comparing.
        std::vector<std::uint8_t> groups = persistence::builtin::base64DecodeGroups(encoded);
        ASSERT_EQ(groups.size(), encoded.size() / 4 * 3);
        groups.resize(bytes.size());
        EXPECT_EQ(groups, bytes) << "length " << text.size();
    }
}

}  // namespace
