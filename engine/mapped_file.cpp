/*
 * Maps a regular file read-only and keeps its descriptor open beside the mapping, because read
 * goes through the descriptor while data() serves the mapping. open does the checks and hands both
 * to the object, whose destructor releases them.
 */
#include "engine/mapped_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/log.hpp"

namespace engine {

std::unique_ptr<MappedFile> MappedFile::open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        logError("cannot open " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    // mmap refuses a length of zero, so an empty file is turned away before it.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        logError("cannot read " + path + ": not a regular, non-empty file");
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void* data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data == MAP_FAILED) {
        logError("cannot map " + path + ": " + std::strerror(errno));
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<MappedFile>(Private{}, fd, data, size);
}

bool MappedFile::read(std::size_t offset, std::span<std::byte> out) const {
    std::size_t done = 0;
    while (done < out.size()) {
        // pread takes its own offset and leaves the shared file position alone, so concurrent
        // reads do not disturb each other. It may return less than asked: with 100 wanted and 60
        // got, the next turn asks for 40 at offset + 60.
        const ssize_t got = pread(descriptor_, out.data() + done, out.size() - done,
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            std::fill(out.begin() + static_cast<std::ptrdiff_t>(done), out.end(), std::byte{0});
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

void MappedFile::releasePages() const {
    madvise(const_cast<void*>(data_), size_, MADV_DONTNEED);
}

MappedFile::~MappedFile() {
    munmap(const_cast<void*>(data_), size_);
    ::close(descriptor_);
}

}  // namespace engine
