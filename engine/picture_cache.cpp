/*
 * Keeps finished pictures as files of 32-bit words: a header built from the version and key, the
 * pixels, then a two-word checksum. Reading compares length and header before any pixels are read,
 * then folds header and pixels and compares the sum. Writing folds the same words in the same
 * order into a partial file, which takes the final name only once it is complete. Both sides
 * depend on headerFor() and fold() giving the same result, so a change to either makes files kept
 * earlier unreadable.
 */
#include "engine/picture_cache.hpp"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "engine/log.hpp"

namespace engine {

namespace {

constexpr std::uint32_t kMagic = 0x58504243;  // "CBPX"
constexpr std::uint32_t kLayout = 1;
constexpr std::uint64_t kSeed = 0x6a09e667f3bcc908ULL;
// A picture as large as a phone's screen is 3 million pixels; more is a damaged header.
constexpr std::uint64_t kMaxPixels = 1ULL << 26;

// Folds 32-bit words into a running checksum, two at a time (the tail word alone).
std::uint64_t fold(std::uint64_t h, const std::uint32_t* words, std::size_t count) {
    // A run of words may be folded in parts only if each part but the last has an even count. Four
    // words cut 2 + 2 take the same two rounds as in one go; cut 1 + 3 they take three and give
    // another sum.
    std::size_t i = 0;
    for (; i + 1 < count; i += 2) {
        h ^=
            static_cast<std::uint64_t>(words[i]) | (static_cast<std::uint64_t>(words[i + 1]) << 32);
        h *= 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    }
    if (i < count) {
        h ^= words[i];
        h *= 0x9e3779b97f4a7c15ULL;
        h ^= h >> 29;
    }
    return h;
}

// The name becomes part of a path in fileFor(), so separators and dots are refused; a name cannot
// lead out of the directory.
bool validName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

// The header's words for `key`: layout, version, key, pixel count; an even count of words, so
// that the checksum over header and pixels folds the same pairs however it is cut.
std::vector<std::uint32_t> headerFor(std::uint32_t version, const PictureKey& key) {
    std::vector<std::uint32_t> words{kMagic,
                                     kLayout,
                                     version,
                                     key.width,
                                     key.height,
                                     key.format,
                                     static_cast<std::uint32_t>(key.source),
                                     static_cast<std::uint32_t>(key.source >> 32),
                                     static_cast<std::uint32_t>(key.name.size())};
    // Rounded up to whole words, the spare bytes staying zero so that equal keys give equal
    // headers. A name of 5 characters takes 2 words, making 11, and one more zero word makes 12.
    const std::size_t nameWords = (key.name.size() + 3) / 4;
    const std::size_t at = words.size();
    words.resize(at + nameWords, 0);
    std::memcpy(words.data() + at, key.name.data(), key.name.size());
    if (words.size() % 2 != 0) {
        words.push_back(0);
    }
    return words;
}

}  // namespace

std::filesystem::path PictureCache::fileFor(const std::string& name) const {
    return directory_ / (name + ".pixels");
}

std::uint64_t PictureCache::fingerprint(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
    // The length is mixed in because the last word is padded with zeros: without it the bytes 1 2
    // 3 and 1 2 3 0 would fold alike.
    std::uint64_t h = fold(kSeed ^ seed, nullptr, 0) ^ bytes.size();
    std::uint32_t words[256];
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t take = std::min(sizeof words, bytes.size() - at);
        // Cleared each time, or a short last part would be padded with bytes of the part before. A
        // full part is 256 words, an even count, so the cuts do not change the pairs.
        std::memset(words, 0, sizeof words);
        std::memcpy(words, bytes.data() + at, take);
        h = fold(h, words, (take + 3) / 4);
        at += take;
    }
    return h;
}

std::optional<std::vector<std::uint32_t>> PictureCache::load(const PictureKey& key) const {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(key.width) * key.height);
    if (pixels.empty() || !loadInto(key, pixels)) {
        return std::nullopt;
    }
    return pixels;
}

namespace {

// Opens the file kept for `key` and reads its header, leaving `in` at its pixels: false when
// the file is missing, of another length or its header is not `key`'s.
bool openKept(std::ifstream& in, const std::filesystem::path& file, std::uint32_t version,
              const PictureKey& key) {
    const std::uint64_t count = static_cast<std::uint64_t>(key.width) * key.height;
    // Checked before the file is touched; the limit on the count also keeps the length worked out
    // below from overflowing.
    if (!validName(key.name) || count == 0 || count > kMaxPixels) {
        return false;
    }
    // Opened at its end, so that the position tells the file's length.
    in.open(file, std::ios::binary | std::ios::ate);
    if (!in) {
        return false;
    }
    const auto size = static_cast<std::uint64_t>(in.tellg());
    const std::vector<std::uint32_t> expected = headerFor(version, key);
    // The 2 is the checksum's words. A 10 x 10 picture with a 12-word header must be 114 words,
    // 456 bytes.
    if (size != (expected.size() + 2 + count) * 4) {
        return false;
    }
    in.seekg(0);
    std::vector<std::uint32_t> header(expected.size());
    in.read(reinterpret_cast<char*>(header.data()),
            static_cast<std::streamsize>(header.size() * 4));
    return in && header == expected;
}

}  // namespace

bool PictureCache::mayHold(const PictureKey& key) const {
    std::ifstream in;
    return openKept(in, fileFor(key.name), version_, key);
}

bool PictureCache::loadInto(const PictureKey& key, std::span<std::uint32_t> out) const {
    const std::uint64_t count = static_cast<std::uint64_t>(key.width) * key.height;
    std::ifstream in;
    // The size of `out` is compared first, since the read below fills count words whatever room
    // there is.
    if (out.size() != count || !openKept(in, fileFor(key.name), version_, key)) {
        return false;
    }
    // openKept() found the file's header equal to this one, so building it again gives the words
    // that were read.
    const std::vector<std::uint32_t> header = headerFor(version_, key);
    std::uint32_t stored[2] = {0, 0};
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count * 4));
    in.read(reinterpret_cast<char*>(stored), sizeof stored);
    if (!in) {
        return false;
    }
    const std::uint64_t checksum =
        fold(fold(kSeed, header.data(), header.size()), out.data(), out.size());
    return checksum ==
           (static_cast<std::uint64_t>(stored[0]) | (static_cast<std::uint64_t>(stored[1]) << 32));
}

// Writes the header at once and leaves the pixels to writeSome(). A failure here does not throw:
// it marks the writer done and not ok, so the first writeSome() returns true. partial_ is made
// from final_, which therefore has to stay declared before it.
PictureCache::Writer::Writer(const PictureCache& cache, PictureKey key,
                             std::vector<std::uint32_t> pixels)
    : final_(cache.fileFor(key.name)),
      partial_(final_.string() + ".partial"),
      header_(headerFor(cache.version_, key)),
      pixels_(std::move(pixels)),
      checksum_(kSeed) {
    if (!validName(key.name)) {
        fail("not a name for a kept picture: " + key.name);
        return;
    }
    if (pixels_.size() != static_cast<std::size_t>(key.width) * key.height || pixels_.empty()) {
        fail("the pixels do not fit the picture's size");
        return;
    }
    std::error_code error;
    // The error is not looked at: without a directory the open that follows fails and reports it.
    std::filesystem::create_directories(cache.directory_, error);
    out_.open(partial_, std::ios::binary | std::ios::trunc);
    if (!out_) {
        fail("cannot write " + partial_.string());
        return;
    }
    out_.write(reinterpret_cast<const char*>(header_.data()),
               static_cast<std::streamsize>(header_.size() * 4));
    checksum_ = fold(checksum_, header_.data(), header_.size());
}

// Setting done_ ends a caller's loop over writeSome(). The stream is closed before its partial
// file is removed, and a failed removal is ignored.
void PictureCache::Writer::fail(const std::string& why) {
    logWarning("picture cache: " + why + "; the picture is made again next time");
    ok_ = false;
    done_ = true;
    out_.close();
    std::error_code error;
    std::filesystem::remove(partial_, error);
}

bool PictureCache::Writer::writeSome(std::size_t bytes) {
    if (done_) {
        return true;
    }
    // Whole pairs of pixels, so the checksum folds the same pairs as a reader's.
    const std::size_t step = std::max<std::size_t>(2, bytes / 8 * 2);
    // The step counts pixels, not bytes: 100 bytes allow 12 pairs, so 24 pixels or 96 bytes. Under
    // 8 bytes it is still 2, so each call moves on.
    const std::size_t take = std::min(step, pixels_.size() - written_);
    out_.write(reinterpret_cast<const char*>(pixels_.data() + written_),
               static_cast<std::streamsize>(take * 4));
    checksum_ = fold(checksum_, pixels_.data() + written_, take);
    written_ += take;
    if (written_ < pixels_.size()) {
        if (!out_) {
            fail("cannot write " + partial_.string());
        }
        return done_;
    }
    // Low word first, the order in which loadInto() joins them.
    const std::uint32_t sum[2] = {static_cast<std::uint32_t>(checksum_),
                                  static_cast<std::uint32_t>(checksum_ >> 32)};
    out_.write(reinterpret_cast<const char*>(sum), sizeof sum);
    // Closed before the test, because closing flushes what is still buffered and may be what
    // fails; a file cut short must not be renamed.
    out_.close();
    if (!out_) {
        fail("cannot write " + partial_.string());
        return true;
    }
    std::error_code error;
    // Replaces the file kept earlier under this name, if there is one.
    std::filesystem::rename(partial_, final_, error);
    if (error) {
        fail("cannot keep " + final_.string() + ": " + error.message());
        return true;
    }
    done_ = true;
    pixels_ = {};
    return true;
}

void PictureCache::removeUnfinished() const {
    std::error_code error;
    // With an error code, a directory that is missing or cannot be read ends the loop instead of
    // throwing.
    for (auto it = std::filesystem::directory_iterator(directory_, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".partial") {
            // An error of its own: in the loop's, one file that cannot be removed would stop the
            // walk.
            std::error_code ignored;
            std::filesystem::remove(it->path(), ignored);
        }
    }
}

bool PictureCache::store(const PictureKey& key, std::vector<std::uint32_t> pixels) const {
    Writer writer(*this, key, std::move(pixels));
    // The step is far more than the pixels left, so the first call writes them all; after a failed
    // constructor it returns true at once.
    while (!writer.writeSome(SIZE_MAX / 2)) {
    }
    return writer.ok();
}

}  // namespace engine
