#include "engine/sdl/mixer_audio.hpp"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

constexpr int kOneShotGroup = 1;

int mixVolume(float volume) {
    return static_cast<int>(std::clamp(volume, 0.0F, 1.0F) * MIX_MAX_VOLUME + 0.5F);
}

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
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto ch = static_cast<std::uint32_t>(channels);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    putTag(out, "RIFF");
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

std::unique_ptr<MixerAudio> MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logError(std::string("no audio: ") + SDL_GetError());
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        logError(std::string("no audio device: ") + Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    auto audio = std::make_unique<MixerAudio>(Private{});
    Mix_QuerySpec(&audio->frequency_, &audio->format_, &audio->deviceChannels_);
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kLoopChannel + 1);
    Mix_GroupChannels(kLoopChannel + 1, kChannels - 1, kOneShotGroup);
    return audio;
}

MixerAudio::~MixerAudio() {
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

ChunkPtr MixerAudio::makeChunk(std::span<const std::int16_t> samples, int sampleRate,
                               int channels) const {
    if (samples.empty() || (channels != 1 && channels != 2) || sampleRate < 8000 ||
        sampleRate > 192000 || samples.size() % static_cast<std::size_t>(channels) != 0 ||
        samples.size() > (std::size_t{1} << 30U)) {
        logWarning("sound skipped: its PCM buffer is empty or malformed");
        return nullptr;
    }
    const std::vector<std::uint8_t> image = wavImage(samples, sampleRate, channels);
    SDL_RWops* rw = SDL_RWFromConstMem(image.data(), static_cast<int>(image.size()));
    if (rw == nullptr) {
        logWarning(std::string("sound skipped: ") + SDL_GetError());
        return nullptr;
    }
    ChunkPtr chunk(Mix_LoadWAV_RW(rw, 1));
    if (!chunk) {
        logWarning(std::string("sound skipped: ") + Mix_GetError());
    }
    return chunk;
}

int MixerAudio::playOnce(Mix_Chunk* chunk, float volume) {
    if (chunk == nullptr) {
        return -1;
    }
    int channel = Mix_PlayChannel(-1, chunk, 0);
    if (channel < 0) {
        const int oldest = Mix_GroupOldest(kOneShotGroup);
        if (oldest >= 0) {
            Mix_HaltChannel(oldest);
            channel = Mix_PlayChannel(oldest, chunk, 0);
        }
    }
    if (channel >= 0) {
        Mix_Volume(channel, mixVolume(volume));
    }
    return channel;
}

void MixerAudio::playLoop(Mix_Chunk* chunk, float volume) {
    Mix_HaltChannel(kLoopChannel);
    if (chunk == nullptr) {
        return;
    }
    Mix_Volume(kLoopChannel, mixVolume(volume));
    if (Mix_PlayChannel(kLoopChannel, chunk, -1) < 0) {
        logWarning(std::string("could not start the looping sound: ") + Mix_GetError());
    }
}

void MixerAudio::stopLoop() {
    Mix_HaltChannel(kLoopChannel);
}

bool MixerAudio::loopPlaying() const {
    return Mix_Playing(kLoopChannel) != 0;
}

void MixerAudio::setLoopVolume(float volume) {
    Mix_Volume(kLoopChannel, mixVolume(volume));
}

bool MixerAudio::channelPlaying(int channel) const {
    return channel >= 0 && channel < kChannels && Mix_Playing(channel) != 0;
}

void MixerAudio::stopChannel(int channel) {
    if (channel >= 0 && channel < kChannels) {
        Mix_HaltChannel(channel);
    }
}

void MixerAudio::stopAll() {
    Mix_HaltChannel(-1);
}

}  // namespace engine::sdl
