#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "persistence/save_info.hpp"

namespace test {

using Bytes = std::vector<std::uint8_t>;

// Writes MS-NRBF records by hand, independently of the game's writer, so tests can encode a
// saved game in the other valid ways and in broken ones.
class StreamBuilder {
  public:
    StreamBuilder& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    StreamBuilder& i32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
        }
        return *this;
    }
    StreamBuilder& str(std::string_view s) {
        auto n = static_cast<std::uint32_t>(s.size());
        while (n >= 0x80) {
            u8(static_cast<std::uint8_t>(n | 0x80));
            n >>= 7;
        }
        u8(static_cast<std::uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }

    StreamBuilder& header(std::int32_t root = 1, std::int32_t major = 1, std::int32_t minor = 0) {
        return u8(0).i32(root).i32(-1).i32(major).i32(minor);
    }
    StreamBuilder& library(std::int32_t id = 2, std::string_view name = "Other, Version=2.0.0.0") {
        return u8(12).i32(id).str(name);
    }
    // The root class with member types; its member values follow (ints, then the board).
    StreamBuilder& saveInfoTyped(std::int32_t id, std::int32_t level, std::int32_t score,
                                 std::int32_t lib = 2) {
        u8(5).i32(id).str("SaveController+SaveInfo").i32(3);
        str("current_level_").str("scores_").str("current_balls_");
        u8(0).u8(0).u8(4).u8(8).u8(8).str("BallInfo[,]").i32(lib);
        return i32(lib).i32(level).i32(score);
    }
    // The root class without member types: values as typed primitive records, the score
    // first; the board and the mode follow.
    StreamBuilder& saveInfoUntyped(std::int32_t id, std::int32_t score) {
        u8(3).i32(id).str("SaveController+SaveInfo").i32(3);
        str("scores_").str("current_balls_").str("current_level_").i32(2);
        return u8(8).u8(8).i32(score);
    }
    StreamBuilder& ref(std::int32_t id) { return u8(9).i32(id); }
    StreamBuilder& null() { return u8(10); }
    StreamBuilder& nulls256(std::uint8_t n) { return u8(13).u8(n); }
    StreamBuilder& nulls(std::int32_t n) { return u8(14).i32(n); }
    StreamBuilder& arrayHeader(std::int32_t id, std::int32_t columns = 11, std::int32_t rows = 15) {
        return u8(7).i32(id).u8(2).i32(2).i32(columns).i32(rows).u8(4).str("BallInfo").i32(2);
    }
    StreamBuilder& ballFull(std::int32_t id, std::int32_t color) {
        return u8(5).i32(id).str("BallInfo").i32(1).str("color_").u8(0).u8(8).i32(2).i32(color);
    }
    StreamBuilder& ballUntyped(std::int32_t id, std::int32_t color) {
        return u8(3).i32(id).str("BallInfo").i32(1).str("color_").i32(2).u8(8).u8(8).i32(color);
    }
    StreamBuilder& ballById(std::int32_t id, std::int32_t classId, std::int32_t color) {
        return u8(1).i32(id).i32(classId).i32(color);
    }
    StreamBuilder& end() { return u8(11); }

    Bytes bytes;
};

// Ways to encode the same saved game.
struct Style {
    enum class Nulls { Runs, Singles, BigRuns } nulls = Nulls::Runs;
    bool inlineBalls = false;     // ball objects inside the array instead of references
    bool inlineArray = false;     // the array inside the root instead of a reference
    bool classEveryTime = false;  // every ball describes its class in full
    bool untyped = false;         // classes without member types
    bool arrayFirst = false;      // the array and balls before the root object
    bool offsetArray = false;     // the array with explicit lower bounds of 0
    int trailingZeros = 0;
};

Bytes encode(const SaveInfo& info, const Style& style);

}  // namespace test
