#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

// A whole file mapped read-only into memory. Pages are read on first touch and shared with the
// system's file cache, so a large font costs only the parts that are used.
class MappedFile {
  public:
    // nullptr (logged) when the file cannot be opened or mapped.
    static std::unique_ptr<MappedFile> open(const std::string& path);

    struct Private {};
    MappedFile(Private, const void* data, std::size_t size) : data_(data), size_(size) {}
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    const void* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Lets the system drop the pages read so far from this process' memory; they are read
    // again (from the system's file cache) when touched next.
    void releasePages() const;

  private:
    const void* data_;
    std::size_t size_;
};

}  // namespace engine
