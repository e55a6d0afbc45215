#include "engine/sdl/mixer_audio_device.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

constexpr int kFormatChannels = 1;  // the clips' own: every sound the game makes is mono
constexpr int kOneShotTag = 1;
constexpr int kKeptTag = 2;

}  // namespace

// A machine without a sound card is an ordinary case: why there is no sound is an information
// line, and the caller says once that the game plays without sound.
std::unique_ptr<MixerAudioDevice> MixerAudioDevice::open(Options options) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    auto device = std::make_unique<MixerAudioDevice>(Private{}, options);
    // Opened at once, so a machine whose audio does not open is known before anything plays.
    // Unused, it closes after the idle time.
    if (!device->openDevice(options.effectFrames)) {
        return nullptr;  // the destructor ends the audio subsystem
    }
    device->silentSince_ = Clock::now();
    return device;
}

MixerAudioDevice::MixerAudioDevice(Private, Options options) : options_(options) {}

MixerAudioDevice::~MixerAudioDevice() {
    closeDevice();
    loops_.clear();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// SDL_mixer calls this on its audio thread, into a buffer of silence, before it adds the
// channels on top.
void SDLCALL MixerAudioDevice::mixLoops(void* self, Uint8* stream, int length) {
    auto& device = *static_cast<MixerAudioDevice*>(self);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    const auto frames = static_cast<std::size_t>(length) / (sizeof(std::int16_t) * kFormatChannels);
    const std::lock_guard lock(device.loopsLock_);
    for (Loop& loop : device.loops_) {
        const bool stereo = loop.clip->channels() == 2;
        const auto channels = static_cast<std::size_t>(loop.clip->channels());
        const std::size_t count = loop.clip->frameCount();
        // A piece at a time, up to the clip's end or what the scratch holds, so a clip kept in
        // a file is read a buffer at a time rather than mapped whole.
        for (std::size_t i = 0; i < frames;) {
            const std::size_t n =
                std::min({frames - i, count - loop.position, device.scratch_.size() / channels});
            const std::span<const std::int16_t> samples = loop.clip->samplesAt(
                loop.position * channels, std::span(device.scratch_).first(n * channels));
            for (std::size_t k = 0; k < n; ++k, ++i) {
                const std::int32_t sample =
                    stereo ? (samples[2 * k] + samples[2 * k + 1]) / 2 : samples[k];
                const std::int32_t sum = out[i] + ((sample * loop.gain) >> 15);
                out[i] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
            }
            loop.position += n;
            if (loop.position == count) {
                loop.position = 0;
            }
        }
    }
}

// In the clips' format; SDL converts to what the sound card takes.
bool MixerAudioDevice::openDevice(int frames) {
    if (open_ && frames_ == frames) {
        return true;
    }
    closeDevice();
    if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, kFormatChannels, frames, nullptr,
                            0) != 0) {
        logInfo(std::string("no audio: ") + Mix_GetError());
        return false;
    }
    Mix_AllocateChannels(kChannels);
    Mix_HookMusic(&MixerAudioDevice::mixLoops, this);
    open_ = true;
    frames_ = frames;
    return true;
}

// Drops what was buffered. The loops keep their positions for the next open.
void MixerAudioDevice::closeDevice() {
    if (!open_) {
        return;
    }
    // Unhooked once the audio thread has stopped: unhooked first, a last buffer could be mixed
    // without the music, a gap of silence before the end.
    Mix_CloseAudio();
    Mix_HookMusic(nullptr, nullptr);
    for (Channel& channel : channels_) {
        releaseChannel(channel);
    }
    open_ = false;
    silentSince_.reset();
    onlyLoopsSince_.reset();
}

// On the game's thread, once the channel no longer plays the chunk.
void MixerAudioDevice::releaseChannel(Channel& channel) {
    channel.chunk.reset();
    channel.copy = {};
    if (channel.clip) {
        channel.clip->releasePages();  // a clip kept in a file leaves memory until played again
    }
    channel.clip.reset();
    channel.serial = 0;
}

bool MixerAudioDevice::anyChannelPlaying() const {
    return open_ && Mix_Playing(-1) > 0;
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
    const float level = std::clamp(volume, 0.0f, 1.0f);
    if (loop) {
        // Music alone on a closed device: long buffers from the start.
        if (!open_ && !openDevice(options_.musicFrames)) {
            return {};
        }
        silentSince_.reset();
        Loop started{++serial_, clip, 0, static_cast<std::int32_t>(std::lround(level * 32768.0f))};
        const std::lock_guard lock(loopsLock_);
        loops_.push_back(std::move(started));
        return {-1, serial_};
    }
    if (clip->channels() != kFormatChannels) {
        if (!warnedFormat_) {
            logWarning("sound " + clip->name() + " not played: only mono clips play once");
            warnedFormat_ = true;
        }
        return {};
    }
    // Short buffers from the first sound that is not the music on.
    onlyLoopsSince_.reset();
    if (!openDevice(options_.effectFrames)) {
        return {};
    }
    silentSince_.reset();
    // One-shots are short: a clip kept in a file is read out of it whole (silence where another
    // program cut it), never handed to the mixer as mapped pages.
    std::vector<std::int16_t> copy;
    std::span<const std::int16_t> samples = clip->samples();
    if (clip->keptInFile()) {
        copy.resize(clip->samples().size());
        samples = clip->samplesAt(0, copy);
    }
    // SDL_mixer only reads a chunk's samples; the clip stays alive while its channel plays.
    std::unique_ptr<Mix_Chunk, ChunkFree> chunk(
        Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(const_cast<std::int16_t*>(samples.data())),
                          static_cast<Uint32>(samples.size_bytes())));
    if (!chunk) {
        logWarning(std::string("sound not played: ") + Mix_GetError());
        return {};
    }
    Mix_VolumeChunk(chunk.get(), static_cast<int>(std::lround(level * MIX_MAX_VOLUME)));
    int channel = Mix_PlayChannel(-1, chunk.get(), 0);
    if (channel < 0) {
        // Every channel busy: the oldest one-shot makes room; a kept voice is never taken.
        const int oldest = Mix_GroupOldest(kOneShotTag);
        if (oldest < 0) {
            return {};
        }
        Mix_HaltChannel(oldest);
        channel = Mix_PlayChannel(oldest, chunk.get(), 0);
        if (channel < 0) {
            return {};
        }
    }
    Mix_GroupChannel(channel, keep ? kKeptTag : kOneShotTag);
    Channel& slot = channels_[static_cast<std::size_t>(channel)];
    releaseChannel(slot);  // what it played before has ended
    slot.clip = clip;
    slot.copy = std::move(copy);  // the chunk points into it; moving keeps the buffer
    slot.chunk = std::move(chunk);
    slot.serial = ++serial_;
    slot.ends = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(clip->lengthSeconds()));
    return {channel, serial_};
}

bool MixerAudioDevice::playing(const Playing& p) const {
    if (p.serial == 0) {
        return false;
    }
    if (p.channel < 0) {
        return std::any_of(loops_.begin(), loops_.end(),
                           [&](const Loop& loop) { return loop.serial == p.serial; });
    }
    return open_ && channels_[static_cast<std::size_t>(p.channel)].serial == p.serial &&
           Mix_Playing(p.channel) != 0;
}

void MixerAudioDevice::stopVoice(const Playing& p) {
    if (p.serial == 0) {
        return;
    }
    if (p.channel >= 0) {
        Channel& channel = channels_[static_cast<std::size_t>(p.channel)];
        if (open_ && channel.serial == p.serial) {
            Mix_HaltChannel(p.channel);
            releaseChannel(channel);
        }
        return;
    }
    AudioClipPtr ended;  // let go outside the lock
    bool none = false;
    {
        const std::lock_guard lock(loopsLock_);
        auto it = std::find_if(loops_.begin(), loops_.end(),
                               [&](const Loop& loop) { return loop.serial == p.serial; });
        if (it == loops_.end()) {
            return;
        }
        ended = std::move(it->clip);
        loops_.erase(it);
        none = loops_.empty();
    }
    ended->releasePages();
    // Long buffers hold a third of a second of it: closing drops them, so music switched off
    // stops at once and a new track starts at once. Nothing else plays while they are long.
    if (none && open_ && !options_.stayOpen && frames_ == options_.musicFrames &&
        !anyChannelPlaying()) {
        closeDevice();
    }
}

void MixerAudioDevice::playOneShot(SourceId source, const AudioClipPtr& clip, float volume) {
    Source* s = find(source);
    if (s == nullptr) {
        return;
    }
    std::erase_if(s->oneShots, [this](const Playing& p) { return !playing(p); });
    const Playing p = start(clip, false, volume, false);
    if (p.serial != 0) {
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
    if (!open_) {
        return;
    }
    const Clock::time_point now = Clock::now();
    const auto idle = std::chrono::duration<double>(options_.idleSeconds);
    // Clips of sounds that ended are let go here, on the game's thread.
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (channels_[i].serial != 0 && Mix_Playing(static_cast<int>(i)) == 0) {
            releaseChannel(channels_[i]);
        }
    }
    const bool sounds = anyChannelPlaying();
    const bool music = !loops_.empty();
    if (music && !sounds && frames_ != options_.musicFrames) {
        if (!onlyLoopsSince_) {
            onlyLoopsSince_ = now;
        }
        if (now - *onlyLoopsSince_ >= idle) {
            openDevice(options_.musicFrames);  // the music alone: wake less often
        }
    } else if (sounds) {
        onlyLoopsSince_.reset();
    }
    if (!open_ || sounds || music || options_.stayOpen) {
        silentSince_.reset();
        return;
    }
    if (!silentSince_) {
        silentSince_ = now;
    }
    if (now - *silentSince_ >= idle) {
        closeDevice();
    }
}

// An open device with no music wants a frame when its last sound has ended and, unless it stays
// open, another when it has been silent long enough to close; with the music on short buffers, the
// same to move to long ones; even in a window where nothing else runs.
std::optional<double> MixerAudioDevice::secondsUntilAdvance() const {
    if (!open_) {
        return std::nullopt;
    }
    const Clock::time_point now = Clock::now();
    const auto since = [now](const std::optional<Clock::time_point>& t) {
        return t ? std::chrono::duration<double>(now - *t).count() : 0.0;
    };
    double left = 0.0;
    bool holdsClip = false;
    for (const Channel& channel : channels_) {
        if (channel.serial != 0) {
            holdsClip = true;
            left = std::max(left, std::chrono::duration<double>(channel.ends - now).count());
        }
    }
    // Staying open, a device with nothing to let go has nothing to do.
    if (options_.stayOpen && !holdsClip && loops_.empty()) {
        return std::nullopt;
    }
    // A sound ends in the mixer up to a buffer before it is heard to end.
    const double heard = left + static_cast<double>(frames_) / AudioClip::kSampleRate;
    const bool sounds = anyChannelPlaying();
    if (!loops_.empty()) {
        if (frames_ == options_.musicFrames) {
            return std::nullopt;
        }
        return sounds ? heard : std::max(0.0, options_.idleSeconds - since(onlyLoopsSince_));
    }
    if (!sounds && silentSince_) {
        return std::max(0.0, options_.idleSeconds - since(silentSince_));
    }
    return heard;
}

}  // namespace engine::sdl
