/*
 * Writes a 44 byte header and then the samples, building every number from single bytes so that
 * the file comes out the same whatever the byte order of the machine.
 */
#include "assets/tools/wav_file.hpp"

#include <cstdint>
#include <fstream>

namespace assets::tools {
namespace {

// Low byte first: 0x1234 is written as 34 12.
void put16(std::ofstream& out, std::uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, static_cast<std::uint16_t>(v & 0xffff));
    put16(out, static_cast<std::uint16_t>(v >> 16));
}

}  // namespace

bool writeWav(const std::string& path, const PcmClip& clip) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        return false;
    }
    const auto channels = static_cast<std::uint16_t>(clip.channels);
    const auto rate = static_cast<std::uint32_t>(clip.sampleRate);
    // Two bytes per sample value, with the values of all channels counted.
    const auto dataBytes = static_cast<std::uint32_t>(clip.samples.size() * 2);
    out.write("RIFF", 4);
    // The size of what follows this field: the 44 header bytes less the first 8, plus the samples.
    put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // integer PCM
    put16(out, channels);
    put32(out, rate);
    // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400.
    put32(out, rate * channels * 2);
    put16(out, static_cast<std::uint16_t>(channels * 2));
    put16(out, 16);
    out.write("data", 4);
    put32(out, dataBytes);
    for (const std::int16_t s : clip.samples) {
        // The cast keeps the bit pattern, so -1 is written as FF FF.
        put16(out, static_cast<std::uint16_t>(s));
    }
    return static_cast<bool>(out);
}

}  // namespace assets::tools
