/*
 * Converts between raw bytes and the text forms used in ids and tokens, computes digests and keyed
 * MACs, and works out UTC calendar boundaries. Both base64 variants run through one encoder and
 * one decoder, which differ only in the alphabet and in whether '=' is handled. Text that cannot
 * be decoded comes back as nullopt, while a failing OpenSSL call throws std::runtime_error.
 * HmacSha256 prepares its key in the constructor and works on a duplicate of that context in each
 * call.
 */
#include "server/codec.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace scores {

namespace {

// A character's position is its six-bit value; the decode tables are built from these same
// strings, so both directions stay in step.
constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrl[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Three bytes become four characters, and a remainder of one or two bytes becomes two or three. No
// padding is written here. The reserve rounds up to the padded length: 16 bytes reserve 24 and
// fill 22, which leaves room for the '=' that encodeBase64 appends.
std::string encode(std::string_view bytes, const char* alphabet) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (static_cast<unsigned char>(bytes[i]) << 16) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                static_cast<unsigned char>(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing low bits stay zero: four of them after one byte, two after two. decode
        // refuses a tail where they are not zero.
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) {
            v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        if (rest == 2) {
            out += alphabet[(v >> 6) & 63];
        }
    }
    return out;
}

// Each character's six bits, or -1 for a character outside the alphabet.
using DecodeTable = std::array<std::int8_t, 256>;

// Inverts an alphabet at compile time. Indexing by unsigned char covers all 256 byte values, so
// the decoder needs no range check on its input.
constexpr DecodeTable decodeTable(const char* alphabet) {
    DecodeTable table{};
    for (auto& v : table) {
        v = -1;
    }
    for (int i = 0; i < 64; ++i) {
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}

constexpr DecodeTable kStandardValues = decodeTable(kStandard);
constexpr DecodeTable kUrlValues = decodeTable(kUrl);

std::optional<std::string> decode(std::string_view text, const DecodeTable& value, bool padding) {
    // Padding is dropped only when the whole length is a multiple of four: "QQ==" becomes "QQ",
    // but "QQ=" keeps its '=', which the table maps to -1 and so is refused.
    if (padding && text.size() % 4 == 0) {
        // Up to two '=' at the very end; none elsewhere.
        for (int k = 0; k < 2 && !text.empty() && text.back() == '='; ++k) {
            text.remove_suffix(1);
        }
    }
    const std::size_t rest = text.size() % 4;
    // A single leftover character carries six bits, too few for a byte.
    if (rest == 1) {
        return std::nullopt;
    }
    const auto six = [&](std::size_t i) {
        return static_cast<std::int32_t>(value[static_cast<unsigned char>(text[i])]);
    };
    const std::size_t whole = text.size() - rest;
    // Exact output size: 22 characters give whole = 20 and rest = 2, so 15 + 1 = 16 bytes.
    std::string out(whole / 4 * 3 + (rest == 0 ? 0 : rest - 1), '\0');
    std::size_t o = 0;
    for (std::size_t i = 0; i < whole; i += 4) {
        const std::int32_t a = six(i), b = six(i + 1), c = six(i + 2), d = six(i + 3);
        // The sign bit of a -1 survives the OR, so one test catches a bad character in any of the
        // four places.
        if ((a | b | c | d) < 0) {
            return std::nullopt;
        }
        const std::uint32_t v =
            (static_cast<std::uint32_t>(a) << 18) | (static_cast<std::uint32_t>(b) << 12) |
            (static_cast<std::uint32_t>(c) << 6) | static_cast<std::uint32_t>(d);
        out[o++] = static_cast<char>(v >> 16);
        out[o++] = static_cast<char>((v >> 8) & 0xff);
        out[o++] = static_cast<char>(v & 0xff);
    }
    if (rest > 0) {
        const std::int32_t a = six(whole), b = six(whole + 1);
        // Zero stands in for an absent third character, so it cannot trip the sign test below.
        const std::int32_t c = rest == 3 ? six(whole + 2) : 0;
        if ((a | b | c) < 0) {
            return std::nullopt;
        }
        // The bits past the last whole byte must be zero, so that each byte string has one
        // encoding.
        if (rest == 2 ? (b & 0x0f) != 0 : (c & 0x03) != 0) {
            return std::nullopt;
        }
        // For "QQ" both values are 16: (16 << 2) | (16 >> 4) = 65, the byte 'A'. "QR" would give
        // the same byte, but its second value 17 has a low bit set and was refused above.
        out[o++] = static_cast<char>((a << 2) | (b >> 4));
        if (rest == 3) {
            out[o++] = static_cast<char>(((b & 0x0f) << 4) | (c >> 2));
        }
    }
    return out;
}

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    return decode(text, kStandardValues, true);
}

std::string encodeBase64(std::string_view bytes) {
    std::string text = encode(bytes, kStandard);
    // The outer % 4 turns a gap of four into none: 22 characters get two '=', 24 get none.
    text.append((4 - text.size() % 4) % 4, '=');
    return text;
}

std::string encodeBase64Url(std::string_view bytes) {
    return encode(bytes, kUrl);
}

// '=' is not in this alphabet, so padded text is refused. Empty text decodes to an empty string,
// not to nullopt.
std::optional<std::string> decodeBase64Url(std::string_view text) {
    return decode(text, kUrlValues, false);
}

// The result is the 32 raw digest bytes, not hexadecimal text.
std::string sha256(std::string_view bytes) {
    // Fetched once: EVP_sha256() would look the implementation up again on every digest.
    static EVP_MD* const kSha256 = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    std::string digest(32, '\0');
    unsigned int length = 0;
    if (kSha256 == nullptr ||
        EVP_Digest(bytes.data(), bytes.size(), reinterpret_cast<unsigned char*>(digest.data()),
                   &length, kSha256, nullptr) != 1) {
        throw std::runtime_error("SHA-256 failed");
    }
    return digest;
}

// Sets the key up anew on each call; HmacSha256 below avoids that cost for a key that is used
// repeatedly.
std::string hmacSha256(std::string_view key, std::string_view bytes) {
    std::string mac(32, '\0');
    unsigned int length = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
             reinterpret_cast<unsigned char*>(mac.data()), &length) == nullptr) {
        throw std::runtime_error("HMAC failed");
    }
    return mac;
}

// Defined here so that the header needs no OpenSSL types. Members are destroyed in reverse order,
// so the context goes before the algorithm it was created from.
struct HmacSha256::Keyed {
    struct Free {
        void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
        void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
    };
    std::unique_ptr<EVP_MAC, Free> mac;
    std::unique_ptr<EVP_MAC_CTX, Free> ready;  // keyed; copied for each use
};

HmacSha256::HmacSha256(std::string_view key) : keyed_(std::make_unique<Keyed>()) {
    keyed_->mac.reset(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    if (keyed_->mac) {
        keyed_->ready.reset(EVP_MAC_CTX_new(keyed_->mac.get()));
    }
    // OpenSSL's parameter takes a non-const char pointer, hence the local array; the size 0 passed
    // with it means the length is found from the terminator.
    char digest[] = "SHA256";
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_end()};
    // A failed fetch leaves `ready` null as well, so this one test covers both steps before the
    // key is set.
    if (!keyed_->ready ||
        EVP_MAC_init(keyed_->ready.get(), reinterpret_cast<const unsigned char*>(key.data()),
                     key.size(), params) != 1) {
        throw std::runtime_error("HMAC setup failed");
    }
}

// Defaulted here, where Keyed is complete; unique_ptr cannot delete an incomplete type.
HmacSha256::~HmacSha256() = default;

std::string HmacSha256::operator()(std::string_view bytes) const {
    // The keyed context is only ever duplicated, never updated: finishing a MAC uses its context
    // up, and threads sharing one would mix their input.
    const std::unique_ptr<EVP_MAC_CTX, Keyed::Free> context(EVP_MAC_CTX_dup(keyed_->ready.get()));
    std::string mac(32, '\0');
    std::size_t length = 0;
    if (!context ||
        EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                       bytes.size()) != 1 ||
        EVP_MAC_final(context.get(), reinterpret_cast<unsigned char*>(mac.data()), &length,
                      mac.size()) != 1 ||
        length != mac.size()) {
        throw std::runtime_error("HMAC failed");
    }
    return mac;
}

bool equalInConstantTime(std::string_view a, std::string_view b) {
    // Sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both
    // sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes");
    }
    return bytes;
}

// Checks length, dash positions and hex digits only; the version and variant digits may have any
// value.
std::optional<std::string> canonicalUuid(std::string_view text) {
    if (text.size() != 36) {
        return std::nullopt;
    }
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') {
                return std::nullopt;
            }
            continue;
        }
        // Lowering comes before the digit test, which accepts only lower-case letters.
        if (c >= 'A' && c <= 'F') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return std::nullopt;
        }
    }
    return out;
}

// Expects the output of canonicalUuid and checks nothing itself: an upper-case letter would yield
// a wrong value. Digits pair up across the skipped dashes, so "3f" gives 3 * 16 + 15 = 63 and 36
// characters give 16 bytes.
std::string uuidBytes(std::string_view canonical) {
    std::string bytes;
    // Holds the first digit of a pair, or -1 when the next digit starts a new byte.
    int high = -1;
    for (const char c : canonical) {
        if (c == '-') {
            continue;
        }
        const int v = c <= '9' ? c - '0' : c - 'a' + 10;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high * 16 + v);
            high = -1;
        }
    }
    return bytes;
}

// Dashes before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 digit groups. The length is not checked,
// so the caller must pass 16 bytes.
std::string uuidText(std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            out += '-';
        }
        // Unsigned, so that a byte of 0x80 or more does not become a negative index into kHex.
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

// Reads the wall clock, which can be set back or forward, so differences between two readings are
// not reliable durations.
std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string formatTime(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> t{milliseconds(ms)};
    // floor rounds towards the past, which keeps the time of day non-negative before 1970 too: -1
    // ms prints as 1969-12-31T23:59:59.999Z.
    const auto day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<milliseconds> time{t - day};
    char text[40];
    std::snprintf(
        text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(ymd.year()),
        static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
        static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
        static_cast<int>(time.seconds().count()), static_cast<int>(time.subseconds().count()));
    return text;
}

// Rounds down to a multiple of 86,400,000 ms: 90,000,000 gives 86,400,000.
std::int64_t dayStart(std::int64_t ms) {
    using namespace std::chrono;
    const auto day = floor<days>(sys_time<milliseconds>{milliseconds(ms)});
    return duration_cast<milliseconds>(day.time_since_epoch()).count();
}

// c_encoding counts from Sunday = 0, so adding 6 modulo 7 makes Monday 0 and Sunday 6. For ms = 0,
// a Thursday, (4 + 6) % 7 = 3 days are taken off, giving -259,200,000.
std::int64_t weekStart(std::int64_t ms) {
    using namespace std::chrono;
    const auto day = floor<days>(sys_time<milliseconds>{milliseconds(ms)});
    // Days since Monday: the ISO week starts then.
    const unsigned sinceMonday = (weekday{day}.c_encoding() + 6) % 7;
    return duration_cast<milliseconds>((day - days(sinceMonday)).time_since_epoch()).count();
}

}  // namespace scores
