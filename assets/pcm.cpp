/*
 * Turns float signals into 16-bit samples: the clip version sizes its buffer first, since the span
 * version only fills storage that already exists.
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
    toPcmSamples(signal, clip.samples, gain);
    return clip;
}

void toPcmSamples(std::span<const float> signal, std::span<std::int16_t> out, float gain) {
    for (std::size_t i = 0; i < signal.size() && i < out.size(); ++i) {
        const float v = signal[i] * gain;
        // NaN and infinities become 0; finite overshoot is clamped by unitToSample, so 1.5 gives
        // 32767.
        out[i] = unitToSample(std::isfinite(v) ? v : 0.f);
    }
}

}  // namespace assets
