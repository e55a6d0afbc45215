/*
 * Turns a game record into bytes and back, and deals and digests boards. encode() writes header,
 * events, final score, final digest and check sum through Writer. decode() tests size, magic,
 * format version and check sum on the raw bytes, then reads the body in the same order through
 * Reader, whose first failure becomes the error returned. writeEvent and readEvent mirror each
 * other, so a payload changed in one must change in the other.
 */
#include "records/record.hpp"

#include <array>

#include "common/modes.hpp"
#include "engine/random.hpp"
#include "records/verifier.hpp"

namespace records {
namespace {

constexpr std::array<std::uint8_t, 4> kMagic = {'C', 'B', 'R', 'D'};

// The common CRC-32, as in zip and PNG: the text "123456789" gives 0xcbf43926. The table is built
// on the first call and holds the result of eight bit steps for each byte value, so the loop below
// moves a whole byte at a time.
std::uint32_t crc32(std::span<const std::uint8_t> bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1u) != 0 ? 0xedb88320u ^ (c >> 1) : c >> 1;
            }
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (const std::uint8_t b : bytes) {
        c = table[(c ^ b) & 0xffu] ^ (c >> 8);
    }
    return c ^ 0xffffffffu;
}

class Writer {
  public:
    void byte(std::uint8_t b) { out_.push_back(b); }
    // Seven bits per byte, lowest first, with the high bit meaning that more follow: 300 becomes
    // ac 02. Values below 128 take one byte.
    void varint(std::uint64_t v) {
        while (v >= 0x80) {
            out_.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<std::uint8_t>(v));
    }
    // Puts the sign in the lowest bit so that small negative numbers stay short as varints: 0, -1,
    // 1, -2 become 0, 1, 2, 3.
    void zigzag(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        varint((u << 1) ^ (v < 0 ? 0xffffffffu : 0u));
    }
    void fixed(std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        }
    }
    std::vector<std::uint8_t>& bytes() { return out_; }

  private:
    std::vector<std::uint8_t> out_;
};

// Reads forward; the first failure sticks and every later read gives 0.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    std::size_t offset() const { return at_; }
    std::size_t left() const { return bytes_.size() - at_; }
    void fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
    }

    std::uint8_t byte() {
        if (failed() || at_ >= bytes_.size()) {
            fail("the record ends too early, at byte " + std::to_string(bytes_.size()));
            return 0;
        }
        return bytes_[at_++];
    }
    std::uint64_t varint() {
        std::uint64_t v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            if (failed()) {
                return 0;
            }
            const std::uint64_t part = b & 0x7fu;
            // The tenth byte starts at bit 63 and has room for one bit; a larger part would be
            // shifted out unnoticed. Leaving the loop ends in the failure below, as does a tenth
            // byte that announces another.
            if (shift == 63 && part > 1) {
                break;
            }
            v |= part << shift;
            if ((b & 0x80u) == 0) {
                return v;
            }
        }
        fail("a number too long at byte " + std::to_string(at_));
        return 0;
    }
    std::int64_t zigzag32() {
        const std::uint64_t u = varint();
        if (u > 0xffffffffu) {
            fail("a score out of range at byte " + std::to_string(at_));
            return 0;
        }
        const auto w = static_cast<std::uint32_t>(u);
        // Undoes Writer::zigzag: the lowest bit picks a mask of all zeros or all ones, so 3
        // becomes 1 xor ffffffff, which is -2.
        return static_cast<std::int32_t>((w >> 1) ^ (0u - (w & 1u)));
    }
    std::uint64_t fixed(int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v |= std::uint64_t{byte()} << (8 * i);
        }
        return v;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    std::string error_;
};

bool isMove(EventKind kind) {
    return kind == EventKind::group || kind == EventKind::bomb || kind == EventKind::row;
}

void writeEvent(Writer& w, const Event& e) {
    w.byte(static_cast<std::uint8_t>(e.kind));
    switch (e.kind) {
        case EventKind::start:
        case EventKind::continued:
            w.varint(e.seed);
            break;
        case EventKind::group:
        case EventKind::bomb:
        case EventKind::row:
            w.byte(e.cell);
            break;
        case EventKind::reward:
            w.byte(e.item);
            w.byte(e.watched ? 1 : 0);
            break;
        case EventKind::tick:
            w.varint(e.heldFrames);
            break;
        case EventKind::leave:
            w.fixed(e.digest, 8);
            w.zigzag(e.score);
            break;
        case EventKind::resume:
            w.varint(e.seed);
            w.varint(static_cast<std::uint32_t>(e.bombs));
            w.varint(static_cast<std::uint32_t>(e.rows));
            w.byte(e.rewardFlags);
            w.varint(static_cast<std::uint32_t>(e.undos));
            break;
        case EventKind::hold:
        case EventKind::release:
        case EventKind::keyL:
        case EventKind::giveUp:
        case EventKind::undo:
            break;
    }
}

// Reads one event's kind and payload; false (with the reader failed) on anything out of range.
void readEvent(Reader& r, Event& e, std::size_t index) {
    const std::uint8_t kind = r.byte();
    const std::string where = " in event " + std::to_string(index);
    // Tested before the cast, so that no unknown number becomes an EventKind. This relies on start
    // and undo being the lowest and highest kinds; a kind added outside them needs the bounds
    // moved.
    if (kind < static_cast<std::uint8_t>(EventKind::start) ||
        kind > static_cast<std::uint8_t>(EventKind::undo)) {
        r.fail("unknown event kind " + std::to_string(kind) + where);
        return;
    }
    e.kind = static_cast<EventKind>(kind);
    if (isMove(e.kind)) {
        e.cell = r.byte();
        if (e.cell >= core::kCells) {
            r.fail("cell " + std::to_string(e.cell) + " is off the board" + where);
        }
        return;
    }
    switch (e.kind) {
        case EventKind::start:
        case EventKind::continued:
            e.seed = r.varint();
            break;
        case EventKind::reward: {
            e.item = r.byte();
            const std::uint8_t watched = r.byte();
            if (e.item > 2 || watched > 1) {
                r.fail("a reward of item " + std::to_string(e.item) + " outcome " +
                       std::to_string(watched) + where);
            }
            e.watched = watched == 1;
            break;
        }
        case EventKind::tick: {
            const std::uint64_t held = r.varint();
            if (held >= static_cast<std::uint64_t>(kMaxFrame)) {
                r.fail("held frames out of range" + where);
            }
            e.heldFrames = static_cast<std::uint32_t>(held);
            break;
        }
        case EventKind::leave:
            e.digest = r.fixed(8);
            e.score = static_cast<std::int32_t>(r.zigzag32());
            break;
        case EventKind::resume: {
            e.seed = r.varint();
            const std::uint64_t bombs = r.varint();
            const std::uint64_t rows = r.varint();
            e.rewardFlags = r.byte();
            const std::uint64_t undos = r.varint();
            // 0x7fffffff is the largest int32, so counts that pass keep their value in the casts
            // below. The flags must fit in three bits.
            if (bombs > 0x7fffffffu || rows > 0x7fffffffu || undos > 0x7fffffffu ||
                e.rewardFlags > 7) {
                r.fail("item counts or flags out of range" + where);
            }
            e.bombs = static_cast<std::int32_t>(bombs & 0x7fffffffu);
            e.rows = static_cast<std::int32_t>(rows & 0x7fffffffu);
            e.undos = static_cast<std::int32_t>(undos & 0x7fffffffu);
            break;
        }
        // The remaining kinds have no payload. With a one-byte frame step they make the two-byte
        // events that decode() counts on as the minimum.
        default:
            break;
    }
}

}  // namespace

core::Board freshBoard(std::uint64_t seed, std::int32_t colours) {
    engine::RandomStream draws(seed);
    return dealBoard(draws, colours);
}

core::Board dealBoard(engine::RandomStream& draws, std::int32_t colours) {
    core::Board board;
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y < core::kRows; ++y) {
            // One draw per cell, column by column. The order is part of the result: swapping the
            // loops would deal a different board from the same seed.
            board.set({x, y}, draws.range(0, colours));
        }
    }
    return board;
}

std::uint64_t boardDigest(const core::Board& board) {
    // 64-bit FNV-1a over one byte per cell. Stored digests depend on the cell order and on the
    // byte chosen for each colour.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::int32_t x = 0; x < core::kColumns; ++x) {
        for (std::int32_t y = 0; y < core::kRows; ++y) {
            const core::Colour c = board.colour(x, y);
            // Colours move up by one to leave 0 for an empty cell, so a cell of colour 0 and an
            // empty one feed different bytes.
            h ^= static_cast<std::uint8_t>(c == core::kEmpty ? 0 : c + 1);
            h *= 0x100000001b3ull;
        }
    }
    return h;
}

std::vector<std::uint8_t> encode(const Record& record) {
    Writer w;
    for (const std::uint8_t b : kMagic) {
        w.byte(b);
    }
    w.byte(kFormatVersion);
    w.varint(kRulesVersion);
    w.byte(static_cast<std::uint8_t>(record.mode));
    w.varint(record.gameId);
    w.varint(record.events.size());
    std::int64_t frame = 0;
    for (const Event& e : record.events) {
        // Frames never go back: a record is written in the order its events happened.
        w.varint(static_cast<std::uint64_t>(e.frame > frame ? e.frame - frame : 0));
        // Only steps are stored, so an event dated earlier than the one before comes back with the
        // later frame: 5, 9, 7 is written as 5, 4, 0 and read as 5, 9, 9.
        frame = std::max(frame, e.frame);
        writeEvent(w, e);
    }
    w.zigzag(record.finalScore);
    w.fixed(record.finalDigest, 8);
    // The sum is computed before its own four bytes are appended, so it covers everything ahead of
    // them, the same range decode() checks.
    w.fixed(crc32(w.bytes()), 4);
    return std::move(w.bytes());
}

Decoded decode(std::span<const std::uint8_t> bytes) {
    Decoded out;
    if (bytes.size() > kMaxRecordBytes) {
        out.error = "the record is too large (" + std::to_string(bytes.size()) +
                    " bytes, at most " + std::to_string(kMaxRecordBytes) + ")";
        return out;
    }
    // The smallest record: magic, versions, mode, id, count, score, digest, check sum.
    constexpr std::size_t kLeast = 4 + 1 + 1 + 1 + 1 + 1 + 1 + 8 + 4;
    // The length is tested first, which keeps the magic comparison and the fixed positions read
    // below inside the data. kLeast comes to 22 bytes.
    if (bytes.size() < kLeast || !std::equal(kMagic.begin(), kMagic.end(), bytes.begin())) {
        out.error = "not a game record";
        return out;
    }
    // Comes before the check sum, so a record of another format is reported as such and not as
    // damaged.
    if (bytes[4] != kFormatVersion) {
        out.error = "record format version " + std::to_string(bytes[4]) +
                    " is not read by this build (it reads version " +
                    std::to_string(kFormatVersion) + ")";
        return out;
    }
    const std::span<const std::uint8_t> body = bytes.first(bytes.size() - 4);
    std::uint32_t stored = 0;
    for (int i = 0; i < 4; ++i) {
        stored |= std::uint32_t{bytes[bytes.size() - 4 + static_cast<std::size_t>(i)]} << (8 * i);
    }
    if (crc32(body) != stored) {
        out.error = "the record is damaged (its check sum does not match)";
        return out;
    }
    Reader r(body);
    // Steps over the magic and the format version, both tested above.
    r.fixed(5);
    const std::uint64_t rules = r.varint();
    if (!r.failed() && rules != kRulesVersion) {
        out.error = "rules version " + std::to_string(rules) + " is not played by this build";
        return out;
    }
    Record record;
    const std::uint8_t mode = r.byte();
    if (modes::find(mode) == nullptr) {
        r.fail("mode " + std::to_string(mode) + " does not exist");
    }
    record.mode = mode;
    record.gameId = r.varint();
    const std::uint64_t count = r.varint();
    // Every event takes two bytes at least: a huge count is refused before anything is kept.
    if (!r.failed() && (count > kMaxEvents || count * 2 > r.left())) {
        r.fail("the record claims " + std::to_string(count) + " events, more than it holds");
    }
    std::int64_t frame = 0;
    if (!r.failed()) {
        record.events.reserve(static_cast<std::size_t>(count));
    }
    for (std::uint64_t i = 0; i < count && !r.failed(); ++i) {
        Event e;
        const std::uint64_t step = r.varint();
        // The step is tested alone first: a huge one would turn negative in the cast and slip
        // through the sum.
        if (step >= static_cast<std::uint64_t>(kMaxFrame) ||
            frame + static_cast<std::int64_t>(step) >= kMaxFrame) {
            r.fail("frame out of range in event " + std::to_string(i));
            break;
        }
        frame += static_cast<std::int64_t>(step);
        e.frame = frame;
        readEvent(r, e, static_cast<std::size_t>(i));
        record.events.push_back(e);
    }
    // After a failure these reads just give 0, so one test at the end is enough.
    record.finalScore = static_cast<std::int32_t>(r.zigzag32());
    record.finalDigest = r.fixed(8);
    if (!r.failed() && r.left() != 0) {
        r.fail("the record carries " + std::to_string(r.left()) + " bytes past its end");
    }
    if (r.failed()) {
        out.error = r.error();
        return out;
    }
    // Set only when the whole body was read without failure, so a half-read record is not handed
    // out.
    out.record = std::move(record);
    return out;
}

}  // namespace records
