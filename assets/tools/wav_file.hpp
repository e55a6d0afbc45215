#pragma once

#include <string>

#include "assets/pcm.hpp"

namespace assets::tools {

// Writes a clip as a 16-bit PCM WAV file; returns false when the file cannot be written.
bool writeWav(const std::string& path, const PcmClip& clip);

}  // namespace assets::tools
