/*
 * Plays PCM sounds through SDL2_mixer on a fixed set of channels. makeChunk wraps raw samples in
 * an in-memory WAV image so that the mixer does the format conversion; start picks a channel,
 * plays the chunk and returns a Voice. A Voice pairs the channel with a serial number that is new
 * for each start, and playing and stop compare it with the channel's slot. A handle whose channel
 * has since been reused therefore has no effect on the newer sound.
 */
#include "engine/sdl/mixer_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

// Rounds to the nearest step of the mixer's 0 to 128 scale: 0.3 gives 38.4, plus 0.5 is 38.9, cut
// to 38. Out-of-range volumes are clamped first.
int mixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0F, 1.0F) * MIX_MAX_VOLUME + 0.5F);
}

// Writes byte by byte so that the order is little-endian, as WAV needs, on any host.
void putLe16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFFU));
    out.push_back(static_cast<std::uint8_t>((v >> 8U) & 0xFFU));
}

void putLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putLe16(out, v & 0xFFFFU);
    putLe16(out, v >> 16U);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

// A RIFF/WAVE image of the PCM, which SDL2_mixer converts to the device format on loading.
std::vector<std::uint8_t> wavImage(std::span<const std::int16_t> samples, int sampleRate,
                                   int channels) {
    // makeChunk limits the sample count to 2^28, so the byte count is at most 2^29 and fits here
    // and in the int passed to SDL.
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto ch = static_cast<std::uint32_t>(channels);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
    // The size leaves out the 8 bytes of the tag and the size field themselves. 200 samples make
    // 400 data bytes, 436 here and an image of 444 bytes.
    putLe32(out, 36 + dataBytes);
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    putLe32(out, 16);
    putLe16(out, 1);  // integer PCM
    putLe16(out, ch);
    putLe32(out, rate);
    putLe32(out, rate * ch * 2);
    putLe16(out, ch * 2);
    putLe16(out, 16);
    putTag(out, "data");
    putLe32(out, dataBytes);
    for (std::int16_t s : samples) {
        putLe16(out, static_cast<std::uint16_t>(s));
    }
    return out;
}

}  // namespace

// A machine without a sound card is an ordinary case: why the device did not open is an
// information line, and the caller says once that the game plays without sound.
std::unique_ptr<MixerAudio> MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    // 2048 frames per buffer: 46 ms of latency, and half the wake-ups of the mixing thread that
    // a smaller buffer would cost while the game sits still.
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 2048) != 0) {
        logInfo(std::string("no audio device: ") + Mix_GetError());
        // Balances the SDL_InitSubSystem above; no object exists yet whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto audio = std::make_unique<MixerAudio>(Private{});
    // The device may run with other settings than those requested, so the real ones are read back.
    Mix_QuerySpec(&audio->frequency_, &audio->format_, &audio->deviceChannels_);
    // The loops below walk channels 0 to kChannels - 1, so the mixer must have that many.
    Mix_AllocateChannels(kChannels);
    return audio;
}

MixerAudio::~MixerAudio() {
    // Takes down in the reverse order of open: sounds, device, then the subsystem.
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ChunkPtr MixerAudio::makeChunk(std::span<const std::int16_t> samples, int sampleRate,
                               int channels) const {
    if (samples.empty() || (channels != 1 && channels != 2) || sampleRate < 8000 ||
        sampleRate > 192000 || samples.size() % static_cast<std::size_t>(channels) != 0 ||
        samples.size() > (std::size_t{1} << 28U)) {
        logWarning("sound skipped: its PCM buffer is empty or malformed");
        return nullptr;
    }
    const std::vector<std::uint8_t> image = wavImage(samples, sampleRate, channels);
    // SDL reads straight from `image` without copying, so it must stay alive until the load below
    // is done.
    SDL_RWops* rw = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
    if (rw == nullptr) {
        logWarning(std::string("sound skipped: ") + SDL_GetError());
        return nullptr;
    }
    // The 1 makes the mixer close `rw` itself, also when loading fails.
    ChunkPtr chunk(Mix_LoadWAV_RW(rw, 1));
    if (!chunk) {
        logWarning(std::string("sound skipped: ") + Mix_GetError());
    }
    return chunk;
}

int MixerAudio::freeChannel() const {
    for (int c = 0; c < kChannels; ++c) {
        if (Mix_Playing(c) == 0) {
            return c;
        }
    }
    // Every channel is busy: the one-shot that started first makes room.
    int oldest = -1;
    for (int c = 0; c < kChannels; ++c) {
        const Slot& s = slots_[static_cast<std::size_t>(c)];
        // Slots marked `keep` are never taken over. With serials 5 (keep), 9 and 7 the channel
        // with 7 is chosen; if all are kept the result is -1 and start plays nothing.
        if (!s.keep && (oldest < 0 || s.serial < slots_[static_cast<std::size_t>(oldest)].serial)) {
            oldest = c;
        }
    }
    return oldest;
}

MixerAudio::Voice MixerAudio::start(Mix_Chunk* chunk, bool loop, float volume, bool keep) {
    if (chunk == nullptr) {
        return {};
    }
    const int channel = freeChannel();
    if (channel < 0) {
        return {};
    }
    // The channel may still be playing the one-shot that has to make room. The volume is set
    // before playing so that the sound starts at the right loudness.
    Mix_HaltChannel(channel);
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logWarning(std::string("could not play a sound: ") + Mix_GetError());
        return {};
    }
    Slot& slot = slots_[static_cast<std::size_t>(channel)];
    // The new serial makes older handles to this channel stale: after a reuse with serial 20,
    // owns() is false for a Voice holding 12.
    slot.serial = nextSerial_++;
    slot.keep = keep;
    return {channel, slot.serial};
}

bool MixerAudio::owns(Voice voice) const {
    return voice.channel >= 0 && voice.channel < kChannels &&
           slots_[static_cast<std::size_t>(voice.channel)].serial == voice.serial;
}

bool MixerAudio::playing(Voice voice) const {
    return owns(voice) && Mix_Playing(voice.channel) != 0;
}

void MixerAudio::stop(Voice voice) {
    if (owns(voice)) {
        Mix_HaltChannel(voice.channel);
        slots_[static_cast<std::size_t>(voice.channel)].keep = false;
    }
}

bool MixerAudio::chunkPlaying(const Mix_Chunk* chunk) const {
    for (int c = 0; c < kChannels; ++c) {
        // Mix_GetChunk can still return the last chunk of a channel that has finished, so the
        // playing test is needed too.
        if (Mix_Playing(c) != 0 && Mix_GetChunk(c) == chunk) {
            return true;
        }
    }
    return false;
}

void MixerAudio::stopAll() {
    // Serials stay as they are: old handles still own their slots until reuse, but playing()
    // reports false for them.
    Mix_HaltChannel(-1);
    for (Slot& s : slots_) {
        s.keep = false;
    }
}

}  // namespace engine::sdl
