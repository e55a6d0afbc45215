#include "engine/sdl/mixer_audio_device.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

constexpr int kMusic = 0;
constexpr int kEffects = 1;

}  // namespace

// A machine without a sound card is an ordinary case: why there is no sound is an information
// line, and the caller says once that the game plays without sound.
std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open(Options options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    auto device = std::make_unique<MixerAudioDevice>(Private{}, options);
    // Both outputs are tried at once, so a machine whose audio does not open, or opens only one
    // output at a time, is known before anything plays. Unused, they close after the idle time.
    Out& effects = device->outputs_[kEffects];
    if (!effects.output->open()) {
        return nullptr;  // the destructor ends the audio subsystem
    }
    effects.silentSince = Clock::now();
    if (options.separateMusic) {
        Out& music = device->outputs_[kMusic];
        device->shared_ = !music.output->open();
        music.silentSince = Clock::now();
        if (device->shared_) {
            logInfo("one sound output at a time: the music shares the sounds' output");
        }
    }
    return device;
}

MixerAudioDevice::MixerAudioDevice(Private, Options options) : options_(options) {
    outputs_[kMusic].output = std::make_unique<AudioOutput>("music", options_.musicFrames);
    outputs_[kEffects].output = std::make_unique<AudioOutput>("sound", options_.effectFrames);
}

MixerAudioDevice::~MixerAudioDevice() {
    for (Out& out : outputs_) {
        out.output->close();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioDevice::SourceId MixerAudioDevice::createSource() {
    const SourceId id = ++next_;
    sources_.emplace(id, Source{});
    return id;
}

void MixerAudioDevice::releaseSource(SourceId source) {
    stop(source);
    sources_.erase(source);
}

MixerAudioDevice::Source* MixerAudioDevice::find(SourceId source) {
    auto it = sources_.find(source);
    return it != sources_.end() ? &it->second : nullptr;
}

MixerAudioDevice::Playing MixerAudioDevice::start(const AudioClipPtr& clip, bool loop, float volume,
                                                  bool keep) {
    if (!clip || clip->frameCount() == 0) {
        return {};
    }
    if (shared_) {
        // Short buffers from the first sound that is not the music on.
        Out& out = outputs_[kEffects];
        const int frames = loop && out.output->isOpen() ? out.output->frames()
                           : loop                       ? options_.musicFrames
                                                        : options_.effectFrames;
        if (!loop) {
            out.onlyLoopsSince.reset();
        }
        if (!out.output->open(frames)) {
            return {};
        }
        out.silentSince.reset();
        const VoiceMixer::Voice voice = out.output->withMixer(
            [&](VoiceMixer& mixer) { return mixer.start(clip, loop, volume, keep); });
        return voice.valid() ? Playing{kEffects, voice} : Playing{};
    }
    const int preferred = loop && options_.separateMusic ? kMusic : kEffects;
    for (const int index : {preferred, 1 - preferred}) {
        Out& out = outputs_[static_cast<std::size_t>(index)];
        if (!out.output->open()) {
            continue;
        }
        out.silentSince.reset();
        const VoiceMixer::Voice voice = out.output->withMixer(
            [&](VoiceMixer& mixer) { return mixer.start(clip, loop, volume, keep); });
        return voice.valid() ? Playing{index, voice} : Playing{};
    }
    return {};
}

bool MixerAudioDevice::playing(const Playing& p) const {
    if (p.output < 0 || !p.voice.valid()) {
        return false;
    }
    return outputs_[static_cast<std::size_t>(p.output)].output->withMixer(
        [&](const VoiceMixer& mixer) { return mixer.playing(p.voice); });
}

void MixerAudioDevice::stopVoice(const Playing& p) {
    if (p.output < 0) {
        return;
    }
    AudioOutput& output = *outputs_[static_cast<std::size_t>(p.output)].output;
    const bool silent = output.withMixer([&](VoiceMixer& mixer) {
        mixer.stop(p.voice);
        return !mixer.anyPlaying();
    });
    // The music's buffers are long: closing its output drops what it had buffered, so music
    // switched off stops at once and a new track starts at once.
    if (p.output == kMusic && silent) {
        output.close();
    }
}

void MixerAudioDevice::playOneShot(SourceId source, const AudioClipPtr& clip, float volume) {
    Source* s = find(source);
    if (s == nullptr) {
        return;
    }
    std::erase_if(s->oneShots, [this](const Playing& p) { return !playing(p); });
    const Playing p = start(clip, false, volume, false);
    if (p.voice.valid()) {
        s->oneShots.push_back(p);
    }
}

void MixerAudioDevice::play(SourceId source, const AudioClipPtr& clip, bool loop, float volume) {
    Source* s = find(source);
    if (s == nullptr) {
        return;
    }
    stopVoice(s->main);
    s->main = start(clip, loop, volume, true);
}

void MixerAudioDevice::stop(SourceId source) {
    Source* s = find(source);
    if (s == nullptr) {
        return;
    }
    stopVoice(s->main);
    s->main = {};
    for (const Playing& p : s->oneShots) {
        stopVoice(p);
    }
    s->oneShots.clear();
}

bool MixerAudioDevice::isPlaying(SourceId source) const {
    auto it = sources_.find(source);
    return it != sources_.end() && playing(it->second.main);
}

void MixerAudioDevice::advance(double /*seconds*/) {
    const Clock::time_point now = Clock::now();
    const auto idle = std::chrono::duration<double>(options_.idleSeconds);
    for (Out& out : outputs_) {
        // Clips of voices that ended are let go here, on the game's thread.
        const auto [sounding, onlyLoops] = out.output->withMixer([](VoiceMixer& mixer) {
            mixer.releaseEnded();
            return std::pair(mixer.anyPlaying(), mixer.anyLooping() && mixer.secondsLeft() == 0);
        });
        if (shared_ && out.output->isOpen() && onlyLoops &&
            out.output->frames() != options_.musicFrames) {
            if (!out.onlyLoopsSince) {
                out.onlyLoopsSince = now;
            }
            if (now - *out.onlyLoopsSince >= idle) {
                out.output->open(options_.musicFrames);  // the music alone: wake less often
                out.onlyLoopsSince.reset();
            }
        } else if (!onlyLoops) {
            out.onlyLoopsSince.reset();
        }
        if (!out.output->isOpen() || sounding) {
            out.silentSince.reset();
            continue;
        }
        if (!out.silentSince) {
            out.silentSince = now;
        }
        if (now - *out.silentSince >= idle) {
            out.output->close();
            out.silentSince.reset();
        }
    }
}

// An open output with nothing looping on it wants a frame when its last sound has ended and
// another when it has been silent long enough to close; the shared output with the music on it
// the same to move to long buffers; even in a window where nothing else runs.
std::optional<double> MixerAudioDevice::secondsUntilAdvance() const {
    const Clock::time_point now = Clock::now();
    const auto since = [now](const std::optional<Clock::time_point>& t) {
        return t ? std::chrono::duration<double>(now - *t).count() : 0.0;
    };
    std::optional<double> due;
    for (const Out& out : outputs_) {
        if (!out.output->isOpen()) {
            continue;
        }
        const auto [looping, left] = out.output->withMixer([](const VoiceMixer& mixer) {
            return std::pair(mixer.anyLooping(), mixer.secondsLeft());
        });
        // A voice ends in the mixer up to a buffer before it is heard to end.
        const double heard =
            left + static_cast<double>(out.output->frames()) / AudioClip::kSampleRate;
        double wait = 0.0;
        if (looping) {
            if (!shared_ || out.output->frames() == options_.musicFrames) {
                continue;
            }
            wait =
                left > 0 ? heard : std::max(0.0, options_.idleSeconds - since(out.onlyLoopsSince));
        } else if (out.silentSince) {
            wait = std::max(0.0, options_.idleSeconds - since(out.silentSince));
        } else {
            wait = heard;
        }
        due = due ? std::min(*due, wait) : wait;
    }
    return due;
}

int MixerAudioDevice::effectOutputFrames() const {
    return outputs_[kEffects].output->frames();
}

bool MixerAudioDevice::outputOpen(Output output) const {
    return outputs_[output == Output::Music ? kMusic : kEffects].output->isOpen();
}

}  // namespace engine::sdl
