#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace assets {

inline constexpr int kSampleRate = 44100;

// A sound as 16-bit signed PCM samples, interleaved when there is more than one channel.
struct PcmClip {
    std::string name;
    int sampleRate = kSampleRate;
    int channels = 1;
    std::vector<std::int16_t> samples;

    double seconds() const {
        return sampleRate > 0 && channels > 0
                   ? static_cast<double>(samples.size()) / (sampleRate * channels)
                   : 0.0;
    }
};

// A mono signal while it is being made, nominally within -1..1.
using Signal = std::vector<float>;

// The version of the sound generators: a hash of their sources, taken when the build is
// configured, so that any change to them makes sounds kept from an earlier build out of date.
std::uint32_t soundVersion();

// Converts a finished signal to a mono clip. Samples are scaled by `gain` and rounded; values
// beyond full scale (and anything not finite) are limited rather than wrapped.
PcmClip toPcm(std::string name, const Signal& signal, float gain = 1.f);
// The same for a stretch of a signal, into `out` (as many samples as `signal` has).
void toPcmSamples(std::span<const float> signal, std::span<std::int16_t> out, float gain = 1.f);

}  // namespace assets
