#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/audio.hpp"

namespace engine {

// A directory of finished sound clips, so that later starts read them instead of making them
// again. Each clip is one file named after it, with a header (the layout, the version of what
// made it, the channels, the length, the clip's name) and a checksum over all of it. A file
// that is missing, shorter or longer than its header says, damaged, of another version or of
// another name is not trusted: load() answers nullptr and the caller makes the clip and stores
// it again. store() writes beside the final name and renames, so a reader never meets half a
// file; a directory that cannot be written costs only a warning. A loaded clip's samples stay
// in the file: a one-shot's are mapped only while it plays (AudioClip::releasePages), the music
// is read a buffer at a time (AudioClip::samplesAt). Checking a file leaves none of it mapped.
//
// A cache is a plain value (a directory and a version) and may be used from the asset worker.
class ClipCache {
  public:
    ClipCache(std::filesystem::path directory, std::uint32_t version)
        : directory_(std::move(directory)), version_(version) {}

    const std::filesystem::path& directory() const { return directory_; }
    std::uint32_t version() const { return version_; }

    // The clip stored under `name` (letters, digits, '_' and '-'), or nullptr.
    AudioClipPtr load(const std::string& name) const;
    // Stores `clip` under its name; false (logged as a warning) when it could not be written.
    bool store(const AudioClip& clip) const;

    // Where the clip of that name is kept.
    std::filesystem::path fileFor(const std::string& name) const;

  private:
    std::filesystem::path directory_;
    std::uint32_t version_;
};

}  // namespace engine
