#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Encodings, digests and clocks the service's answers and tokens use.
namespace scores {

// Standard base64 (RFC 4648 section 4); padding optional on decode. Anything else in the text
// (white space, the URL-safe letters, a stray '=') makes decode fail.
std::optional<std::string> decodeBase64(std::string_view text);
std::string encodeBase64(std::string_view bytes);  // with padding
// The URL-safe alphabet without padding, as in game ids and secrets.
std::string encodeBase64Url(std::string_view bytes);
std::optional<std::string> decodeBase64Url(std::string_view text);

std::string sha256(std::string_view bytes);
std::string hmacSha256(std::string_view key, std::string_view bytes);
// HMAC-SHA-256 under one key, made ready once: each use then only hashes its bytes. Safe to use
// from several threads at once.
class HmacSha256 {
  public:
    explicit HmacSha256(std::string_view key);
    ~HmacSha256();
    HmacSha256(const HmacSha256&) = delete;
    HmacSha256& operator=(const HmacSha256&) = delete;
    std::string operator()(std::string_view bytes) const;

  private:
    struct Keyed;
    std::unique_ptr<Keyed> keyed_;
};
// Equal length and bytes, in time that does not depend on where they differ.
bool equalInConstantTime(std::string_view a, std::string_view b);
// Bytes from the operating system's random source; throws when it fails.
std::string randomBytes(std::size_t count);

// A UUID in canonical lower-case form ("3f0c8a52-8d0e-4c53-9f5e-1b2a6f2d7c11"), as PostgreSQL
// prints it; upper case is accepted and lowered.
std::optional<std::string> canonicalUuid(std::string_view text);
// 16 bytes of a canonical UUID, and back.
std::string uuidBytes(std::string_view canonical);
std::string uuidText(std::string_view bytes);

// Milliseconds since the Unix epoch, UTC.
std::int64_t nowMs();
// "2027-01-04T06:55:00.123Z"
std::string formatTime(std::int64_t ms);
// The start of the UTC day and of the ISO week (Monday) holding `ms`.
std::int64_t dayStart(std::int64_t ms);
std::int64_t weekStart(std::int64_t ms);

}  // namespace scores
