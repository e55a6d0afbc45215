/*
 * Computes MD5 digests and converts bytes to and from Base64 with nothing but the standard
 * library. md5 passes the text to compress in 64-byte blocks, then one or two padded blocks, and
 * reads the digest out of the four state words. The Base64 pair packs three bytes into a 24-bit
 * group and splits it into four 6-bit values, or the reverse. Nothing is kept between calls, and
 * the decoder reports no errors, so its input must be checked beforehand.
 */
#include "persistence/builtin_codec.hpp"

#include <algorithm>
#include <bit>
#include <cstring>

namespace persistence::builtin {
namespace {

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr std::uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
constexpr std::uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Mixes one block into the state, which carries the result from block to block, so blocks must
// come in text order. The arithmetic is unsigned because MD5 needs sums that wrap at 32 bits.
void compress(std::uint32_t state[4], const std::uint8_t block[64]) {
    std::uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Building each word from single bytes keeps the result independent of the host's byte
        // order and of the block's alignment: bytes 01 02 03 04 become 0x04030201.
        m[i] = static_cast<std::uint32_t>(block[4 * i]) |
               static_cast<std::uint32_t>(block[4 * i + 1]) << 8 |
               static_cast<std::uint32_t>(block[4 * i + 2]) << 16 |
               static_cast<std::uint32_t>(block[4 * i + 3]) << 24;
    }
    std::uint32_t a = state[0];
    std::uint32_t b = state[1];
    std::uint32_t c = state[2];
    std::uint32_t d = state[3];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t f = 0;
        int g = 0;
        // Each quarter of the 64 rounds has its own mixing function and its own order of visiting
        // the message words. Round 17, for example, reads word (5 * 17 + 1) % 16 = 6.
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The old d is saved because a takes it over at the end. The sum for b must still see the
        // old a, so a is assigned last.
        const std::uint32_t next = d;
        d = c;
        c = b;
        b += std::rotl(a + f + kSine[i] + m[g], static_cast<int>(kShift[i]));
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value 0 to 63 of a Base64 character. A character outside the alphabet also gives 0, so it
// cannot be told apart from "A" here.
std::uint32_t sextet(char c) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<std::uint32_t>(c - 'A');
    if (c >= 'a' && c <= 'z')
        return static_cast<std::uint32_t>(c - 'a' + 26);
    if (c >= '0' && c <= '9')
        return static_cast<std::uint32_t>(c - '0' + 52);
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return 0;  // "=" padding
}

}  // namespace

std::array<std::uint8_t, 16> md5(std::string_view text) {
    std::uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
    // The part made of full blocks: 150 bytes give 128 here and leave 22 for the tail.
    std::size_t whole = text.size() / 64 * 64;
    for (std::size_t at = 0; at < whole; at += 64) {
        compress(state, data + at);
    }
    // The tail, a 1 bit, zeros, and the length in bits (little-endian) fill one or two blocks.
    std::uint8_t tail[128] = {};
    const std::size_t rest = text.size() - whole;
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (rest > 0) {
        std::memcpy(tail, data + whole, rest);
    }
    tail[rest] = 0x80;
    // The 0x80 byte and the eight length bytes need nine places, so a rest of 55 still fits one
    // block while 56 needs a second.
    const std::size_t tailSize = rest < 56 ? 64 : 128;
    const std::uint64_t bits = static_cast<std::uint64_t>(text.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        tail[tailSize - 8 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    for (std::size_t at = 0; at < tailSize; at += 64) {
        compress(state, tail + at);
    }
    std::array<std::uint8_t, 16> digest{};
    for (int i = 0; i < 16; ++i) {
        // Each state word is written lowest byte first, four digest bytes per word.
        digest[i] = static_cast<std::uint8_t>(state[i / 4] >> (8 * (i % 4)));
    }
    return digest;
}

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve(4 * ((bytes.size() + 2) / 3));
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[at]) << 16;
        // A short last group keeps zeros in its missing bytes, and "=" replaces the characters
        // that hold no data: the single byte 0x4D becomes "TQ==".
        if (n > 1)
            group |= static_cast<std::uint32_t>(bytes[at + 1]) << 8;
        if (n > 2)
            group |= bytes[at + 2];
        text.push_back(kAlphabet[(group >> 18) & 63]);
        text.push_back(kAlphabet[(group >> 12) & 63]);
        text.push_back(n > 1 ? kAlphabet[(group >> 6) & 63] : '=');
        text.push_back(n > 2 ? kAlphabet[group & 63] : '=');
    }
    return text;
}

std::vector<std::uint8_t> base64DecodeGroups(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at + 4 <= text.size(); at += 4) {
        const std::uint32_t group = sextet(text[at]) << 18 | sextet(text[at + 1]) << 12 |
                                    sextet(text[at + 2]) << 6 | sextet(text[at + 3]);
        // Three bytes come out even for a padded group: "TWE=" gives 0x4D, 0x61 and a zero that
        // the caller has to cut.
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        bytes.push_back(static_cast<std::uint8_t>(group));
    }
    return bytes;
}

}  // namespace persistence::builtin
