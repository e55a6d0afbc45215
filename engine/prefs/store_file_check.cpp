#include "engine/prefs/store_file_check.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <climits>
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
constexpr std::size_t kIndexInfoSize = 2 * kIndexHeaderSize;
// The index's lock a checkpoint holds.
constexpr int kCheckpointLockSlot = 1;
// The size SQLite maps the index in.
constexpr int kIndexRegionSize = 32768;

std::uint32_t bigEndian(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

std::uint32_t native(const std::uint8_t* p) {
    std::uint32_t value = 0;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A file as the connection itself holds it open. Reading through SQLite's own descriptors, never
// one of our own: closing any descriptor of a file drops every POSIX lock this process holds on
// it, SQLite's included, and another process would then take the log index for unused and
// reset it under this one.
class OpenFile {
  public:
    explicit OpenFile(sqlite3_file* file) : file_(file && file->pMethods ? file : nullptr) {}

    bool open() const { return file_ != nullptr; }
    sqlite3_file* raw() const { return file_; }
    // Its length now.
    std::uint64_t size() const {
        sqlite3_int64 size = 0;
        if (!file_ || file_->pMethods->xFileSize(file_, &size) != SQLITE_OK || size < 0) {
            return 0;
        }
        return static_cast<std::uint64_t>(size);
    }
    // Exactly `count` bytes at `offset`, or false.
    bool read(std::uint64_t offset, std::uint8_t* out, std::size_t count) const {
        return file_ && count <= INT_MAX &&
               file_->pMethods->xRead(file_, out, static_cast<int>(count),
                                      static_cast<sqlite3_int64>(offset)) == SQLITE_OK;
    }

  private:
    sqlite3_file* file_ = nullptr;
};

// The checkpoint lock of the log index, taken without waiting and released when done; not held
// while another connection checkpoints.
class CheckpointLock {
  public:
    explicit CheckpointLock(sqlite3_file* file) {
        if (file && file->pMethods->iVersion >= 2 &&
            file->pMethods->xShmLock(file, kCheckpointLockSlot, 1,
                                     SQLITE_SHM_LOCK | SQLITE_SHM_EXCLUSIVE) == SQLITE_OK) {
            file_ = file;
        }
    }
    ~CheckpointLock() {
        if (file_) {
            file_->pMethods->xShmLock(file_, kCheckpointLockSlot, 1,
                                      SQLITE_SHM_UNLOCK | SQLITE_SHM_EXCLUSIVE);
        }
    }
    CheckpointLock(const CheckpointLock&) = delete;
    CheckpointLock& operator=(const CheckpointLock&) = delete;

    bool held() const { return file_ != nullptr; }

  private:
    sqlite3_file* file_ = nullptr;
};

sqlite3_file* fileOf(sqlite3* db, int op) {
    sqlite3_file* file = nullptr;
    if (!db || sqlite3_file_control(db, "main", op, &file) != SQLITE_OK) {
        return nullptr;
    }
    return file;
}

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

std::string StoreFileCheck::quick(sqlite3* db) const {
    return check(db, false);
}

std::string StoreFileCheck::full(sqlite3* db) const {
    return check(db, true);
}

std::string StoreFileCheck::check(sqlite3* db, bool frames) const {
    if (replaced()) {
        return "it was moved, deleted or replaced by another file";
    }
    const OpenFile file(fileOf(db, SQLITE_FCNTL_FILE_POINTER));
    if (!file.open()) {
        return "it cannot be read";
    }
    // The log index as this connection maps it (never a descriptor of our own, see OpenFile):
    // the two copies of its header, then the count of log frames already copied into the file.
    std::array<std::uint8_t, kIndexInfoSize> index{};
    bool indexed = false;
    volatile void* mapped = nullptr;
    if (file.raw()->pMethods->iVersion < 2 ||
        file.raw()->pMethods->xShmMap(file.raw(), 0, kIndexRegionSize, 0, &mapped) != SQLITE_OK) {
        mapped = nullptr;
    }
    // Taken before the file is read (see below).
    const CheckpointLock quiet(mapped ? file.raw() : nullptr);
    if (mapped) {
        const auto* bytesIn = static_cast<const volatile std::uint8_t*>(mapped);
        for (std::size_t i = 0; i < index.size(); ++i) {
            index[i] = bytesIn[i];
        }
        // The two copies differ only while another connection is writing them: not for us to
        // judge.
        indexed =
            std::memcmp(index.data(), index.data() + kIndexHeaderSize, kIndexHeaderSize) == 0 &&
            index[12] != 0;
    }
    const std::uint32_t frameCount = indexed ? native(&index[16]) : 0;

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
    // written with agree, and no checkpoint is under way: one copies the log's pages in page
    // order, the first page (this header) before the pages that make the file longer, so the
    // file of another connection's running checkpoint is short for a while. The checkpoint's
    // lock in the index, held here from before the file is read, tells one is running and keeps
    // one from starting meanwhile.
    if (bigEndian(&header[24]) == bigEndian(&header[92]) && (!mapped || quiet.held())) {
        const std::uint64_t expected = std::uint64_t{bigEndian(&header[28])} * pageSize;
        if (file.size() < expected) {
            return "it was cut short to " + bytes(file.size()) + " of " + bytes(expected);
        }
    }

    // No log index, or an empty log: there is no log to check.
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

    const OpenFile log(fileOf(db, SQLITE_FCNTL_JOURNAL_POINTER));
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
