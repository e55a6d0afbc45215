/*
 * Scales a float signal into a one-channel 16-bit clip, one output sample per input.
 */
#include "assets/pcm.hpp"

#include "assets/rounding.hpp"

#include <cmath>

namespace assets {

PcmClip toPcm(std::string name, const Signal& signal, float gain) {
    PcmClip clip;
    clip.name = std::move(name);
    clip.sampleRate = kSampleRate;
    clip.channels = 1;
    clip.samples.resize(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i) {
        const float v = signal[i] * gain;
        // Without this check an infinity would clamp to full scale; here it becomes silence.
        clip.samples[i] = unitToSample(std::isfinite(v) ? v : 0.f);
    }
    return clip;
}

}  // namespace assets
