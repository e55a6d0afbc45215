/*
 * Turns a saved game into a byte stream laid out as a Style asks, so one game can be had in
 * several equivalent encodings. encode flattens the board to a list of colours, and its lambdas
 * then emit the root record, the array and the ball objects in the chosen order. They share the
 * builder, the id of the class description in use and the list of balls still owed, so the array
 * has to run before the balls it refers to.
 */
#include "stream_builder.hpp"

namespace test {
namespace {

struct Cells {
    std::vector<std::int32_t> colors;  // -1: empty
};

// Goes down one column after another, the order in which an array of 11 columns by 15 rows lists
// its members.
Cells flatten(const SaveInfo& info) {
    Cells cells;
    for (const auto& column : info.current_balls_) {
        for (const auto& cell : column) {
            cells.colors.push_back(cell ? cell->color_ : -1);
        }
    }
    return cells;
}

void writeNulls(StreamBuilder& b, const Style& style, int count) {
    if (count == 0) {
        return;
    }
    switch (style.nulls) {
        case Style::Nulls::Singles:
            for (int i = 0; i < count; ++i) {
                b.null();
            }
            break;
        case Style::Nulls::Runs:
            if (count == 1) {
                b.null();
            } else {
                // The count fits in a byte, as the array has 11 * 15 = 165 cells.
                b.nulls256(static_cast<std::uint8_t>(count));
            }
            break;
        case Style::Nulls::BigRuns:
            b.nulls(count);
            break;
    }
}

void writeBall(StreamBuilder& b, const Style& style, std::int32_t id, std::int32_t color,
               std::int32_t& classId) {
    if (style.untyped) {
        b.ballUntyped(id, color);
    } else if (classId == 0 || style.classEveryTime) {
        b.ballFull(id, color);
        classId = id;
    } else {
        b.ballById(id, classId, color);
    }
}

}  // namespace

Bytes encode(const SaveInfo& info, const Style& style) {
    const Cells cells = flatten(info);
    const std::int32_t rootId = 7;  // ids need not start at 1
    const std::int32_t arrayId = 20;
    const std::int32_t firstBall = 100;
    StreamBuilder b;
    b.header(rootId).library();

    std::int32_t classId = 0;
    std::vector<std::pair<std::int32_t, std::int32_t>> later;  // id, colour
    auto array = [&] {
        if (style.offsetArray) {
            // Kind 5 instead of the 2 in arrayHeader adds a lower bound for both dimensions after
            // the lengths.
            b.u8(7).i32(arrayId).u8(5).i32(2).i32(11).i32(15).i32(0).i32(0).u8(4);
            b.str("BallInfo").i32(2);
        } else {
            b.arrayHeader(arrayId);
        }
        int nulls = 0;
        std::int32_t next = firstBall;
        for (std::int32_t color : cells.colors) {
            if (color < 0) {
                ++nulls;
                continue;
            }
            // Empty cells before a ball go out first: -1, -1, 3 gives a run of two, then ball 100.
            writeNulls(b, style, nulls);
            nulls = 0;
            if (style.inlineBalls) {
                writeBall(b, style, next++, color, classId);
            } else {
                b.ref(next);
                later.emplace_back(next++, color);
            }
        }
        // Empty cells after the last ball still count towards the array's length.
        writeNulls(b, style, nulls);
    };
    auto balls = [&] {
        for (auto [id, color] : later) {
            writeBall(b, style, id, color, classId);
        }
        later.clear();
    };
    auto root = [&] {
        if (style.untyped) {
            b.saveInfoUntyped(rootId, info.scores_);
        } else {
            b.saveInfoTyped(rootId, info.current_level_, info.scores_);
        }
        if (style.inlineArray) {
            array();
        } else {
            b.ref(arrayId);
        }
        // The untyped root names current_level_ last, so its value follows the board.
        if (style.untyped) {
            b.u8(8).u8(8).i32(info.current_level_);
        }
    };

    // An inline array is written by root itself, so arrayFirst has no effect then.
    if (style.arrayFirst && !style.inlineArray) {
        array();
        balls();
        root();
    } else {
        root();
        if (!style.inlineArray) {
            array();
        }
        balls();
    }
    b.end();
    b.bytes.insert(b.bytes.end(), static_cast<std::size_t>(style.trailingZeros), 0);
    return b.bytes;
}

}  // namespace test
