/*
 * Writes a SaveInfo as the record stream that the reader accepts: header, library, root object,
 * board array, one object per ball, end record. Ids are fixed in advance, so the root can refer to
 * the array and the cells to balls before those are written. One walk over the board writes the
 * cells and collects the colours, whose order then decides the ball ids. Values are not checked
 * here; the reader does that.
 */
#include <string_view>

#include "persistence/nrbf_records.hpp"
#include "persistence/save_stream.hpp"

namespace persistence {
namespace {

using namespace nrbf;

class ByteWriter {
  public:
    void byte(std::uint8_t value) { bytes_.push_back(value); }
    void int32(std::int32_t value) {
        auto bits = static_cast<std::uint32_t>(value);
        // Lowest byte first: 1 becomes 01 00 00 00.
        for (int shift = 0; shift < 32; shift += 8) {
            bytes_.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    // Length as a 7-bit encoded number, then the UTF-8 bytes.
    void string(std::string_view text) {
        auto length = static_cast<std::uint32_t>(text.size());
        // Seven bits at a time, lowest first, with the top bit set while more follow: 300 becomes
        // AC 02.
        while (length >= 0x80) {
            bytes_.push_back(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        bytes_.push_back(static_cast<std::uint8_t>(length));
        bytes_.insert(bytes_.end(), text.begin(), text.end());
    }
    // Moves the buffer out, so this is the last call on a writer.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }

  private:
    std::vector<std::uint8_t> bytes_;
};

constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kArrayId = 3;
// Balls count up from here, so this must stay the highest of the fixed ids.
constexpr std::int32_t kFirstBallId = 4;

// Picks the shortest record for the run: one byte for 1 null, two for 2 to 255, five from 256 up.
// The count must be at least 1, as the reader refuses empty runs.
void writeNullRun(ByteWriter& out, int count) {
    if (count == 1) {
        out.byte(kObjectNull);
    } else if (count < 256) {
        out.byte(kObjectNullMultiple256);
        out.byte(static_cast<std::uint8_t>(count));
    } else {
        out.byte(kObjectNullMultiple);
        out.int32(count);
    }
}

}  // namespace

std::vector<std::uint8_t> writeSaveStream(const SaveInfo& info) {
    ByteWriter out;
    out.byte(kSerializedStreamHeader);
    out.int32(kRootId);
    out.int32(-1);  // header id
    out.int32(1);   // major version
    out.int32(0);   // minor version

    out.byte(kBinaryLibrary);
    out.int32(kLibraryId);
    out.string(kSaveLibraryName);

    out.byte(kClassWithMembersAndTypes);
    out.int32(kRootId);
    out.string(kSaveInfoClass);
    out.int32(3);
    out.string(kLevelMember);
    out.string(kScoresMember);
    out.string(kBallsMember);
    // The three type codes come first, then the details of each in the same order.
    out.byte(kTypePrimitive);
    out.byte(kTypePrimitive);
    out.byte(kTypeClass);
    out.byte(kPrimitiveInt32);
    out.byte(kPrimitiveInt32);
    out.string(kBallGridType);
    out.int32(kLibraryId);
    // The id before belongs to the board's type, this one to the SaveInfo class itself.
    out.int32(kLibraryId);
    out.int32(info.current_level_);
    out.int32(info.scores_);
    out.byte(kMemberReference);
    out.int32(kArrayId);

    out.byte(kBinaryArray);
    out.int32(kArrayId);
    out.byte(kArrayRectangular);
    out.int32(2);
    out.int32(kSavedBoardColumns);
    out.int32(kSavedBoardRows);
    out.byte(kTypeClass);
    out.string(kBallInfoClass);
    out.int32(kLibraryId);
    // Cells in row-major order of [column, row]: a reference per ball, nulls in runs.
    std::vector<std::int32_t> colors;
    int nulls = 0;
    for (const auto& column : info.current_balls_) {
        for (const auto& cell : column) {
            if (!cell) {
                ++nulls;
                continue;
            }
            if (nulls > 0) {
                writeNullRun(out, nulls);
                nulls = 0;
            }
            out.byte(kMemberReference);
            // The size before the push is this ball's index: the third ball gets 4 + 2 = 6.
            out.int32(kFirstBallId + static_cast<std::int32_t>(colors.size()));
            colors.push_back(cell->color_);
        }
    }
    // The loop writes a run only on meeting a ball, so empty cells at the end, or a wholly empty
    // board, are still pending.
    if (nulls > 0) {
        writeNullRun(out, nulls);
    }

    // The referenced objects follow in the order of their ids; the class is described in full
    // by the first one and referred to by id afterwards.
    for (std::size_t i = 0; i < colors.size(); ++i) {
        auto id = kFirstBallId + static_cast<std::int32_t>(i);
        if (i == 0) {
            out.byte(kClassWithMembersAndTypes);
            out.int32(id);
            out.string(kBallInfoClass);
            out.int32(1);
            out.string(kColorMember);
            out.byte(kTypePrimitive);
            out.byte(kPrimitiveInt32);
            out.int32(kLibraryId);
        } else {
            out.byte(kClassWithId);
            out.int32(id);
            // Names the first ball, whose record holds the class description.
            out.int32(kFirstBallId);
        }
        out.int32(colors[i]);
    }
    out.byte(kMessageEnd);
    return out.take();
}

}  // namespace persistence
