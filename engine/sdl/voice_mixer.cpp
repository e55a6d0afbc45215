/*
 * Mixes the active slots of a fixed array into stereo 16-bit output. start() fills a slot and
 * returns its index with a serial number, which later calls compare to tell whether the slot still
 * holds that sound. mix() has add() sum each active slot into a 32-bit buffer and advance it, then
 * clamps the sums into the output. An ended slot holds on to its clip until releaseEnded() drops
 * it or start() reuses the slot.
 */
#include "engine/sdl/voice_mixer.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

// Returns -1 when every slot is active and kept. Otherwise a busy slot is taken by lowest serial
// among those not kept, looping ones included.
int VoiceMixer::freeSlot() const {
    for (int s = 0; s < kVoices; ++s) {
        if (!slots_[static_cast<std::size_t>(s)].active) {
            return s;
        }
    }
    // Every voice is busy: the one-shot that started first makes room.
    int oldest = -1;
    for (int s = 0; s < kVoices; ++s) {
        const Slot& slot = slots_[static_cast<std::size_t>(s)];
        if (!slot.keep &&
            (oldest < 0 || slot.serial < slots_[static_cast<std::size_t>(oldest)].serial)) {
            oldest = s;
        }
    }
    return oldest;
}

VoiceMixer::Voice VoiceMixer::start(AudioClipPtr clip, bool loop, float volume, bool keep) {
    if (!clip || clip->frameCount() == 0) {
        return {};
    }
    const int index = freeSlot();
    if (index < 0) {
        return {};
    }
    Slot& slot = slots_[static_cast<std::size_t>(index)];
    // A bare pointer for mix() to read; slot.clip below keeps the samples alive. These reads must
    // come before the move that empties `clip`.
    slot.samples = clip->samples().data();
    slot.frames = clip->frameCount();
    slot.channels = clip->channels();
    slot.clip = std::move(clip);  // the one it replaces is let go here, not in mix()
    slot.position = 0;
    // Fixed point with 15 fraction bits: a volume of 0.5 becomes 16384, and volumes outside 0 to 1
    // are clamped.
    slot.gain = static_cast<std::int32_t>(std::lround(std::clamp(volume, 0.0F, 1.0F) * 32768.0F));
    slot.serial = nextSerial_++;
    slot.loop = loop;
    slot.keep = keep;
    slot.active = true;
    return {index, slot.serial};
}

// If slot 3 was started with serial 7 and reused with serial 20, the voice {3, 7} no longer
// matches. The range test comes first so that an invalid voice never indexes the array.
bool VoiceMixer::owns(Voice voice) const {
    return voice.slot >= 0 && voice.slot < kVoices &&
           slots_[static_cast<std::size_t>(voice.slot)].serial == voice.serial;
}

bool VoiceMixer::playing(Voice voice) const {
    return owns(voice) && slots_[static_cast<std::size_t>(voice.slot)].active;
}

void VoiceMixer::stop(Voice voice) {
    if (owns(voice)) {
        // The serial and the clip stay, so the voice still owns the slot while playing() answers
        // false, and the clip waits for releaseEnded().
        Slot& slot = slots_[static_cast<std::size_t>(voice.slot)];
        slot.active = false;
        slot.keep = false;
    }
}

void VoiceMixer::stopAll() {
    for (Slot& slot : slots_) {
        slot.active = false;
        slot.keep = false;
    }
}

bool VoiceMixer::anyPlaying() const {
    return std::any_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.active; });
}

bool VoiceMixer::anyLooping() const {
    return std::any_of(slots_.begin(), slots_.end(),
                       [](const Slot& s) { return s.active && s.loop; });
}

double VoiceMixer::secondsLeft() const {
    std::size_t left = 0;
    for (const Slot& s : slots_) {
        if (s.active && !s.loop) {
            // Voices run side by side, so the longest remainder counts, not the sum: 44100 and
            // 22050 frames left make 1 second.
            left = std::max(left, s.frames - s.position);
        }
    }
    return static_cast<double>(left) / AudioClip::kSampleRate;
}

void VoiceMixer::releaseEnded() {
    for (Slot& slot : slots_) {
        if (!slot.active && slot.clip) {
            slot.clip->releasePages();  // a clip kept in a file leaves memory until played again
            slot.clip.reset();
            slot.samples = nullptr;
        }
    }
}

void VoiceMixer::add(Slot& slot, std::int32_t* sum, int frames) {
    const std::int32_t gain = slot.gain;
    int done = 0;
    // An active slot has position < frames, because start() refuses empty clips and the end is
    // handled below. Each pass therefore moves at least one frame and the loop ends.
    while (done < frames && slot.active) {
        // Runs to the end of the buffer or of the clip, whichever is nearer. A looping clip of 300
        // frames fills 1000 frames in runs of 300, 300, 300 and 100.
        const auto run = static_cast<int>(std::min<std::size_t>(
            static_cast<std::size_t>(frames - done), slot.frames - slot.position));
        std::int32_t* to = sum + 2 * done;
        if (slot.channels == 1) {
            const std::int16_t* from = slot.samples + slot.position;
            for (int i = 0; i < run; ++i) {
                // The product fits in 32 bits, as its largest magnitude is 32768 * 32768 = 2^30.
                // At gain 16384 a sample of 1000 becomes 500, added to both sides.
                const std::int32_t v = (from[i] * gain) >> 15;
                to[2 * i] += v;
                to[2 * i + 1] += v;
            }
        } else {
            // The position counts frames, and a stereo frame is two samples.
            const std::int16_t* from = slot.samples + 2 * slot.position;
            for (int i = 0; i < 2 * run; ++i) {
                to[i] += (from[i] * gain) >> 15;
            }
        }
        done += run;
        slot.position += static_cast<std::size_t>(run);
        if (slot.position == slot.frames) {
            if (slot.loop) {
                slot.position = 0;  // the track's last sample leads into its first
            } else {
                slot.active = false;
                slot.keep = false;
            }
        }
    }
}

void VoiceMixer::prepare(int frames) {
    // At least one frame, so the piece size in mix() is never 0 and its loop always advances.
    sum_.resize(static_cast<std::size_t>(2 * std::max(frames, 1)));
}

void VoiceMixer::mix(std::int16_t* out, int frames) {
    if (!anyPlaying()) {
        std::fill(out, out + 2 * std::max(frames, 0), std::int16_t{0});
        return;
    }
    if (sum_.empty()) {
        prepare(frames);
    }
    // In pieces of the prepared size, should the output ask for more at once.
    const int piece = static_cast<int>(sum_.size() / 2);
    // With 512 frames prepared and 1200 asked for, the pieces are 512, 512 and 176.
    for (int done = 0; done < frames; done += piece) {
        const int count = std::min(piece, frames - done);
        const auto samples = static_cast<std::size_t>(2 * count);
        std::fill(sum_.begin(), sum_.begin() + static_cast<std::ptrdiff_t>(samples), 0);
        for (Slot& slot : slots_) {
            if (slot.active) {
                add(slot, sum_.data(), count);
            }
        }
        std::int16_t* to = out + 2 * done;
        for (std::size_t i = 0; i < samples; ++i) {
            // Clamped only after all voices are summed: 30000 + 10000 - 20000 gives 20000, where
            // clamping after each voice would give 12767.
            to[i] = static_cast<std::int16_t>(std::clamp(sum_[i], -32768, 32767));
        }
    }
}

}  // namespace engine::sdl
