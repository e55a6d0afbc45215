#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>

// Bounded reading of the primitive fields of an MS-NRBF stream.
namespace persistence::nrbf {

// Why a stream is not a saved game; caught at the top of readSaveStream.
struct StreamError {
    std::string what;
};

[[noreturn]] inline void fail(std::string what) {
    throw StreamError{std::move(what)};
}

// Little-endian fields from a byte buffer; a read past its end fails the stream.
class Cursor {
  public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - pos_; }
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(pos_); }

    std::uint8_t byte() {
        need(1);
        return bytes_[pos_++];
    }
    std::int32_t int32() {
        need(4);
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i) {
            bits |= static_cast<std::uint32_t>(bytes_[pos_++]) << (8 * i);
        }
        return static_cast<std::int32_t>(bits);
    }
    // A length-prefixed string: its length as a 7-bit encoded number of at most five bytes.
    std::string string() {
        std::uint32_t length = 0;
        for (int i = 0;; ++i) {
            std::uint8_t part = byte();
            if (i == 4 && part > 0x07) {
                fail("string length out of range");
            }
            length |= static_cast<std::uint32_t>(part & 0x7f) << (7 * i);
            if ((part & 0x80) == 0) {
                break;
            }
        }
        need(length);
        std::string text(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return text;
    }

  private:
    void need(std::size_t count) const {
        if (remaining() < count) {
            fail("stream ends too early");
        }
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

}  // namespace persistence::nrbf
