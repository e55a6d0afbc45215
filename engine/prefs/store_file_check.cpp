#include "engine/prefs/store_file_check.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {
namespace {

// The parts of SQLite's file formats read here (sqlite.org/fileformat2.html and walformat.html).
constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero: 16 bytes
constexpr std::size_t kHeaderSize = 100;
constexpr std::size_t kLogHeaderSize = 32;
constexpr std::size_t kFrameHeaderSize = 24;
constexpr std::uint32_t kLogMagicLittle = 0x377f0682;
constexpr std::uint32_t kLogMagicBig = 0x377f0683;
// The log index's header, twice at the start of the -shm file, in the machine's byte order.
constexpr std::size_t kIndexHeaderSize = 48;

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint32_t native(const std::uint8_t* p) {
    std::uint32_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A file read without following it into anything but a regular file; a descriptor closed on
// every path.
class ReadFile {
  public:
    explicit ReadFile(const std::filesystem::path& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        size_ = fd_ >= 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    ~ReadFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    bool open() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }
    // Exactly `count` bytes at `offset`, or false.
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t got =
                ::pread(fd_, out + done, count - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                return false;
            }
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

  private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The log's running checksum over whole 8-byte pieces.
struct Checksum {
    bool big = false;
    std::uint32_t s0 = 0;
    std::uint32_t s1 = 0;
    void add(const std::uint8_t* data, std::size_t size) {
        for (std::size_t i = 0; i + 8 <= size; i += 8) {
            const std::uint32_t a = big ? bigEndian(data + i) : native(data + i);
            const std::uint32_t b = big ? bigEndian(data + i + 4) : native(data + i + 4);
            s0 += a + s1;
            s1 += b + s0;
        }
    }
};

std::string bytes(std::uint64_t count) {
    return std::to_string(count) + " bytes";
}

}  // namespace

StoreFileCheck::StoreFileCheck(std::filesystem::path path) : path_(std::move(path)) {
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        device_ = info.st_dev;
        inode_ = info.st_ino;
        known_ = true;
    }
}

bool StoreFileCheck::replaced() const {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        return true;
    }
    return known_ && (info.st_dev != device_ || info.st_ino != inode_);
}

std::string StoreFileCheck::quick() const {
    return check(false);
}

std::string StoreFileCheck::full() const {
    return check(true);
}

std::string StoreFileCheck::check(bool frames) const {
    if (replaced()) {
        return "it was moved, deleted or replaced by another file";
    }
    const ReadFile file(path_);
    if (!file.open()) {
        return "it cannot be read";
    }
    std::array<std::uint8_t, kHeaderSize> header{};
    if (file.size() < kHeaderSize || !file.read(0, header.data(), header.size())) {
        return "it was cut short to " + bytes(file.size());
    }
    if (std::memcmp(header.data(), kMagic, sizeof kMagic) != 0) {
        return "its first bytes are not a database header";
    }
    const std::uint32_t rawPageSize = (std::uint32_t{header[16]} << 8) | header[17];
    const std::uint32_t pageSize = rawPageSize == 1 ? 65536 : rawPageSize;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
        return "its header names no page size";
    }
    // The page count in the header holds while the change counter and the version it was
    // written with agree.
    if (bigEndian(&header[24]) == bigEndian(&header[92])) {
        const std::uint64_t expected = std::uint64_t{bigEndian(&header[28])} * pageSize;
        if (file.size() < expected) {
            return "it was cut short to " + bytes(file.size()) + " of " + bytes(expected);
        }
    }

    // The log index: absent, not set up or empty, there is no log to check.
    const std::filesystem::path indexPath = path_.string() + "-shm";
    const ReadFile indexFile(indexPath);
    std::array<std::uint8_t, 2 * kIndexHeaderSize> index{};
    if (!indexFile.open() || indexFile.size() < index.size() ||
        !indexFile.read(0, index.data(), index.size())) {
        return {};
    }
    // The two copies differ only while another connection is writing them: not for us to judge.
    if (std::memcmp(index.data(), index.data() + kIndexHeaderSize, kIndexHeaderSize) != 0 ||
        index[12] == 0) {
        return {};
    }
    const std::uint32_t frameCount = native(&index[16]);
    if (frameCount == 0) {
        return {};
    }
    // The page size as the index keeps it: 65536 stored as 1.
    std::uint16_t rawIndexPage = 0;
    std::memcpy(&rawIndexPage, &index[14], sizeof rawIndexPage);
    const std::uint32_t logPageSize =
        (std::uint32_t{rawIndexPage} & 0xfe00) + ((std::uint32_t{rawIndexPage} & 1) << 16);
    if (logPageSize < 512) {
        return "its write-ahead log's index names no page size";
    }

    const ReadFile log(path_.string() + "-wal");
    const std::uint64_t frameSize = kFrameHeaderSize + std::uint64_t{logPageSize};
    const std::uint64_t needed = kLogHeaderSize + frameSize * frameCount;
    std::array<std::uint8_t, kLogHeaderSize> logHeader{};
    if (!log.open() || log.size() < kLogHeaderSize ||
        !log.read(0, logHeader.data(), logHeader.size())) {
        return "its write-ahead log is gone or cut short to " + bytes(log.size()) +
               " while it holds " + std::to_string(frameCount) + " pages not yet in the file";
    }
    const std::uint32_t magic = bigEndian(&logHeader[0]);
    if ((magic != kLogMagicLittle && magic != kLogMagicBig) ||
        bigEndian(&logHeader[8]) != logPageSize ||
        std::memcmp(&logHeader[16], &index[32], 8) != 0) {
        return "its write-ahead log was overwritten (its header no longer matches its index)";
    }
    if (log.size() < needed) {
        return "its write-ahead log was cut short to " + bytes(log.size()) + " of " + bytes(needed);
    }
    if (!frames) {
        return {};
    }
    Checksum sum;
    sum.big = magic == kLogMagicBig;
    sum.add(logHeader.data(), 24);
    if (sum.s0 != bigEndian(&logHeader[24]) || sum.s1 != bigEndian(&logHeader[28])) {
        return "its write-ahead log's header is damaged";
    }
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(frameSize));
    for (std::uint32_t n = 0; n < frameCount; ++n) {
        if (!log.read(kLogHeaderSize + frameSize * n, frame.data(), frame.size())) {
            return "its write-ahead log cannot be read";
        }
        sum.add(frame.data(), 8);
        sum.add(frame.data() + kFrameHeaderSize, logPageSize);
        if (std::memcmp(&frame[8], &logHeader[16], 8) != 0 || sum.s0 != bigEndian(&frame[16]) ||
            sum.s1 != bigEndian(&frame[20])) {
            return "page " + std::to_string(n + 1) + " of its write-ahead log is damaged";
        }
    }
    if (sum.s0 != native(&index[24]) || sum.s1 != native(&index[28])) {
        return "its write-ahead log ends elsewhere than its index says";
    }
    return {};
}

}  // namespace engine
