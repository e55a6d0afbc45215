#include "engine/clip_cache.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "engine/log.hpp"
#include "engine/mapped_file.hpp"

namespace engine {
namespace {

constexpr std::array<char, 8> kMagic = {'C', 'B', 'C', 'L', 'I', 'P', '\r', '\n'};
constexpr std::uint32_t kLayout = 2;
constexpr std::size_t kFixedHeader = 36;  // magic, layout, version, rate, channels, count, name
constexpr std::size_t kMaxName = 255;
// load() tests the count against this before doubling it, so the byte length stays at or below
// 2^29 and the sum of the parts cannot overflow.
constexpr std::uint64_t kMaxSamples = std::uint64_t{1} << 28U;

// The name becomes part of a file name. With no dot or slash allowed, the path stays directly
// inside the cache directory.
bool validName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxName &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_' || c == '-';
           });
}

// A checksum over the bytes, eight at a time: it only has to tell a damaged file from a whole
// one, and a warm start reads megabytes through it.
class Checksum {
  public:
    // Bytes fill a word from its low end: 0x01 then 0x02 gives 0x0201. The tail must be cleared
    // after mixing because new bytes are OR-ed into it.
    void add(std::span<const std::uint8_t> bytes) {
        for (std::uint8_t b : bytes) {
            tail_ |= static_cast<std::uint64_t>(b) << (8U * tailBytes_);
            if (++tailBytes_ == 8) {
                mixWord(tail_);
                tail_ = 0;
                tailBytes_ = 0;
            }
        }
    }
    // A run of bytes that starts a new word: a part word added before is closed first.
    void addWords(std::span<const std::uint8_t> bytes) {
        if (tailBytes_ != 0) {
            // The byte count goes into the word, so that one zero byte (word 1) and two zero bytes
            // (word 2) differ.
            mixWord(tail_ ^ tailBytes_);
            tail_ = 0;
            tailBytes_ = 0;
        }
        std::size_t i = 0;
        for (; i + 8 <= bytes.size(); i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + i, 8);
            // Gives the same word that add() builds byte by byte, so the sum does not depend on
            // the machine's byte order.
            if constexpr (std::endian::native == std::endian::big) {
                word = __builtin_bswap64(word);
            }
            mixWord(word);
        }
        add(bytes.subspan(i));
    }
    // Folds in the unfinished word without changing the state, so more bytes may still be added
    // afterwards. The shifts carry high bits down into the low ones.
    std::uint64_t value() const {
        std::uint64_t h = state_ ^ (tail_ * 0x9E3779B97F4A7C15ULL) ^ tailBytes_;
        h ^= h >> 33U;
        h *= 0xFF51AFD7ED558CCDULL;
        h ^= h >> 33U;
        return h;
    }

  private:
    void mixWord(std::uint64_t word) { state_ = std::rotl(state_ ^ word, 29) * 0x100000001B3ULL; }

    std::uint64_t state_ = 0xCBF29CE484222325ULL;
    std::uint64_t tail_ = 0;
    unsigned tailBytes_ = 0;
};

// A cache that cannot be written is said once per process; every clip after it fails the same.
void warnOnce(const std::string& message) {
    static std::atomic<bool> warned = false;
    // exchange() hands false to exactly one caller, even when several threads fail at the same
    // time.
    if (!warned.exchange(true)) {
        logWarning(message + " (sounds are made again at each start)");
    } else {
        logInfo(message);
    }
}

// Lowest byte first whatever the machine's order: 0x0102 in four bytes is written as 02 01 00 00.
// getLe() is the inverse and reads single bytes, so its input needs no alignment.
void putLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

std::uint64_t getLe(const std::uint8_t* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    }
    return value;
}

// The name is padded with zeros to a multiple of eight bytes, so the samples of a mapped file
// are aligned.
std::size_t headerSize(std::size_t nameSize) {
    // A five-letter name ends at byte 41, which rounds up to a header of 48 bytes.
    return (kFixedHeader + nameSize + 7) / 8 * 8;
}

// The field offsets here are the ones load() reads: layout at 8, version at 12, rate at 16,
// channels at 20, sample count at 24, name length at 32 and the name from 36. A change to either
// side needs the other changed and kLayout raised.
std::vector<std::uint8_t> header(std::uint32_t version, const AudioClip& clip) {
    std::vector<std::uint8_t> out(kMagic.begin(), kMagic.end());
    putLe(out, kLayout, 4);
    putLe(out, version, 4);
    putLe(out, AudioClip::kSampleRate, 4);
    putLe(out, static_cast<std::uint64_t>(clip.channels()), 4);
    putLe(out, clip.samples().size(), 8);
    putLe(out, clip.name().size(), 4);
    out.insert(out.end(), clip.name().begin(), clip.name().end());
    out.resize(headerSize(clip.name().size()), 0);
    return out;
}

// Samples as stored: little-endian.
std::span<const std::uint8_t> sampleBytes(std::span<const std::int16_t> samples) {
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
}

void swapOnBigEndian(std::vector<std::int16_t>& samples) {
    if constexpr (std::endian::native == std::endian::big) {
        for (std::int16_t& s : samples) {
            s = static_cast<std::int16_t>(__builtin_bswap16(static_cast<std::uint16_t>(s)));
        }
    }
}

// A cache file mapped read-only, as the storage of the clip it holds. The samples of one-shots
// are read from the mapping; the music is copied out a buffer at a time, since the system may
// map the whole file when one page of it is touched.
class MappedClip : public ClipStorage {
  public:
    static std::shared_ptr<MappedClip> open(const std::filesystem::path& path) {
        auto file = MappedFile::open(path.string());
        if (!file) {
            return nullptr;
        }
        return std::make_shared<MappedClip>(std::move(file));
    }
    explicit MappedClip(std::unique_ptr<MappedFile> file) : file_(std::move(file)) {}

    const MappedFile& file() const { return *file_; }
    void setSamplesAt(std::size_t offset) { samplesAt_ = offset; }

    void releasePages() const override { file_->releasePages(); }
    // A file cut short since it was checked reads as silence where it was cut.
    bool read(std::size_t first, std::span<std::int16_t> out) const override {
        file_->read(samplesAt_ + first * 2, std::as_writable_bytes(out));
        return true;
    }

  private:
    std::unique_ptr<MappedFile> file_;
    std::size_t samplesAt_ = 0;
};

// The checksum of a stored clip's header and samples, read through `file` a piece at a time so
// the check leaves none of it mapped.
std::optional<std::uint64_t> checksumOf(const MappedFile& file, std::span<const std::uint8_t> head,
                                        std::size_t bodySize) {
    Checksum sum;
    sum.addWords(head);
    // A multiple of eight bytes, so each piece starts a new word as one run over all would.
    std::vector<std::uint8_t> piece(64 * 1024);
    for (std::size_t done = 0; done < bodySize;) {
        const std::size_t n = std::min(piece.size(), bodySize - done);
        const std::span<std::uint8_t> part(piece.data(), n);
        if (!file.read(head.size() + done, std::as_writable_bytes(part))) {
            return std::nullopt;
        }
        sum.addWords(part);
        done += n;
    }
    return sum.value();
}

}  // namespace

std::filesystem::path ClipCache::fileFor(const std::string& name) const {
    return directory_ / (name + ".clip");
}

AudioClipPtr ClipCache::load(const std::string& name) const {
    if (!validName(name)) {
        return nullptr;
    }
    const std::filesystem::path path = fileFor(name);
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        return nullptr;  // not made yet: the ordinary first start
    }
    const std::size_t headSize = headerSize(name.size());
    if (size < headSize + 8) {
        logInfo("sound cache: " + path.string() + " is truncated; making it again");
        return nullptr;
    }
    std::shared_ptr<MappedClip> file = MappedClip::open(path);
    if (!file || file->file().size() != size) {
        return nullptr;
    }
    std::vector<std::uint8_t> head(headSize);
    if (!file->file().read(0, std::as_writable_bytes(std::span(head)))) {
        return nullptr;
    }
    const std::uint8_t* h = head.data();
    const std::uint64_t channels = getLe(h + 20, 4);
    const std::uint64_t count = getLe(h + 24, 8);
    const bool fits = std::equal(kMagic.begin(), kMagic.end(), h) && getLe(h + 8, 4) == kLayout &&
                      getLe(h + 16, 4) == AudioClip::kSampleRate &&
                      (channels == 1 || channels == 2) && count > 0 && count <= kMaxSamples &&
                      count % channels == 0 && getLe(h + 32, 4) == name.size() &&
                      std::equal(name.begin(), name.end(), h + kFixedHeader);
    if (!fits) {
        logInfo("sound cache: " + path.string() + " is not a clip named " + name +
                "; making it again");
        return nullptr;
    }
    if (getLe(h + 12, 4) != version_) {
        logInfo("sound cache: " + path.string() + " was made by another version; making it again");
        return nullptr;
    }
    if (size != headSize + count * 2 + 8) {
        logInfo("sound cache: " + path.string() + " has the wrong length; making it again");
        return nullptr;
    }
    const auto bodySize = static_cast<std::size_t>(count) * 2;
    std::array<std::uint8_t, 8> stored{};
    const std::optional<std::uint64_t> sum = checksumOf(file->file(), head, bodySize);
    if (!sum ||
        !file->file().read(headSize + bodySize, std::as_writable_bytes(std::span(stored))) ||
        *sum != getLe(stored.data(), 8)) {
        logInfo("sound cache: " + path.string() + " is damaged; making it again");
        return nullptr;
    }
    file->setSamplesAt(headSize);
    if constexpr (std::endian::native == std::endian::big) {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
        file->file().read(headSize, std::as_writable_bytes(std::span(samples)));
        swapOnBigEndian(samples);
        return std::make_shared<const AudioClip>(name, static_cast<int>(channels),
                                                 std::move(samples));
    }
    // The samples stay in the file, read as they are played.
    const std::span<const std::int16_t> samples(
        reinterpret_cast<const std::int16_t*>(
            static_cast<const std::uint8_t*>(file->file().data()) + headSize),
        static_cast<std::size_t>(count));
    return std::make_shared<const AudioClip>(name, static_cast<int>(channels), std::move(file),
                                             samples);
}

bool ClipCache::store(const AudioClip& clip) const {
    if (!validName(clip.name()) || clip.samples().empty()) {
        return false;
    }
    const std::filesystem::path path = fileFor(clip.name());
    std::error_code error;
    std::filesystem::create_directories(directory_, error);
    if (error) {
        warnOnce("sound cache: could not make " + directory_.string() + ": " + error.message());
        return false;
    }
    std::vector<std::int16_t> samples(clip.samples().begin(), clip.samples().end());
    swapOnBigEndian(samples);
    const std::vector<std::uint8_t> head = header(version_, clip);
    Checksum sum;
    sum.addWords(head);
    sum.addWords(sampleBytes(samples));
    std::vector<std::uint8_t> tail;
    putLe(tail, sum.value(), 8);

    // Beside the final name, under this process' id, so two games starting at once do not
    // write into one file.
    std::filesystem::path temporary = path;
    temporary += ".tmp" + std::to_string(static_cast<long>(getpid()));
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(head.data()),
                  static_cast<std::streamsize>(head.size()));
        const auto bytes = sampleBytes(samples);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.write(reinterpret_cast<const char*>(tail.data()),
                  static_cast<std::streamsize>(tail.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, error);
            warnOnce("sound cache: could not write " + temporary.string());
            return false;
        }
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // Said before the clean-up, which leaves its own outcome in `error`.
        const std::string why = error.message();
        std::filesystem::remove(temporary, error);
        warnOnce("sound cache: could not write " + path.string() + ": " + why);
        return false;
    }
    return true;
}

}  // namespace engine
