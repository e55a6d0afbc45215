#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace engine {

// What decides a kept picture's pixels: its name (letters, digits, '_' and '-'; also its file's
// name), a fingerprint of what it was made from (see fingerprint()), its size and the pixel
// format it is packed in.
struct PictureKey {
    std::string name;
    std::uint64_t source = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t format = 0;
};

// A directory of pictures made before, as 32-bit pixels ready to draw, so that a later start
// reads them instead of making them again. Each is one file named after the picture, with a
// header (the layout, the cache's version, the key, the pixel count) and a checksum over all of
// it. A file that is missing, shorter or longer than its header says, damaged, of another
// version or of another key is not trusted: load() answers nothing and the caller makes the
// picture again. A name keeps one file: storing it again (another size) replaces it. Writing
// goes beside the final name and renames, so a reader never meets half a file; a directory
// that cannot be written costs only a warning.
class PictureCache {
  public:
    PictureCache(std::filesystem::path directory, std::uint32_t version)
        : directory_(std::move(directory)), version_(version) {}

    const std::filesystem::path& directory() const { return directory_; }
    std::filesystem::path fileFor(const std::string& name) const;

    // The pixels kept for exactly `key` (width * height of them), or none.
    std::optional<std::vector<std::uint32_t>> load(const PictureKey& key) const;
    // The same read straight into `out` (width * height pixels, e.g. a texture's own): false,
    // with `out` holding anything, when there are none to trust.
    bool loadInto(const PictureKey& key, std::span<std::uint32_t> out) const;
    // Whether a file for `key` is there with the right length and header (its pixels are not
    // checked: a caller asks this before making room for them).
    bool mayHold(const PictureKey& key) const;

    // Writes one picture a part at a time (a large one written at once would hold a frame).
    class Writer {
      public:
        Writer(const PictureCache& cache, PictureKey key, std::vector<std::uint32_t> pixels);
        // Writes up to `bytes` more; true once all is written and in place (or writing failed,
        // logged as a warning; see ok()).
        bool writeSome(std::size_t bytes);
        bool ok() const { return ok_; }

      private:
        void fail(const std::string& why);

        std::filesystem::path final_;
        std::filesystem::path partial_;
        std::vector<std::uint32_t> header_;
        std::vector<std::uint32_t> pixels_;
        std::ofstream out_;
        std::size_t written_ = 0;  // pixels written
        std::uint64_t checksum_;
        bool done_ = false;
        bool ok_ = true;
    };

    // Removes what a writer left unfinished (a page closed while writing): call while none
    // writes. A page keeps every file of its folder, and reads all of them back at each start.
    void removeUnfinished() const;

    // Stores the pixels for `key` at once; false (logged) when they could not be written.
    bool store(const PictureKey& key, std::vector<std::uint32_t> pixels) const;

    // A fingerprint of bytes (how big and what is in them), for PictureKey::source.
    static std::uint64_t fingerprint(std::span<const std::uint8_t> bytes, std::uint64_t seed = 0);

  private:
    std::filesystem::path directory_;
    std::uint32_t version_;
};

}  // namespace engine
