/*
 * Converts a float signal to a mono 16-bit clip, one sample per input value.
 */
#include "scene/assets/pcm.hpp"

#include <algorithm>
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
        // Clamping would let NaN through to the rounding, so non-finite values become silence; 1.5
        // is cut to 1 and stored as 32767.
        const float limited = std::isfinite(v) ? std::clamp(v, -1.f, 1.f) : 0.f;
        clip.samples[i] = static_cast<std::int16_t>(std::lround(limited * 32767.f));
    }
    return clip;
}

}  // namespace assets
