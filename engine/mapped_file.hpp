#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace engine {

// A whole file mapped read-only into memory. Pages are read on first touch and shared with the
// system's file cache. The system may map a large part of the file at the first touch (a file
// cached in large pieces is mapped a piece at a time), so what is read piece by piece (a check
// over the whole file, a long clip while it plays) is better copied out with read().
class MappedFile {
  public:
    // nullptr (logged) when the file cannot be opened or mapped.
    static std::unique_ptr<MappedFile> open(const std::string& path);

    struct Private {};
    MappedFile(Private, int descriptor, const void* data, std::size_t size)
        : descriptor_(descriptor), data_(data), size_(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Copies the bytes from `offset` on into `out` without touching the mapping. False when not
    // all of them could be read (the file was cut short since it was opened); the rest of `out`
    // is then zero. Safe from any thread.
    bool read(std::size_t offset, std::span<std::byte> out) const;
    // Lets the system drop the pages read so far from this process' memory; they are read
    // again (from the system's file cache) when touched next.
    void releasePages() const;

  private:
    int descriptor_;
    const void* data_;
    std::size_t size_;
};

}  // namespace engine
