/*
 * Keeps one SDL playback device fed from the mixer. Opening prepares nothing by itself: the
 * constructor and open(int) size the mixer first, and the device then pulls sound through fill()
 * on SDL's audio thread.
 */
#include "engine/sdl/audio_output.hpp"

#include "engine/log.hpp"

namespace engine::sdl {

AudioOutput::AudioOutput(std::string name, int frames) : name_(std::move(name)), frames_(frames) {
    mixer_.prepare(frames_);
}

AudioOutput::~AudioOutput() {
    // Closing ends the callbacks before the mixer they use is destroyed.
    close();
}

void SDLCALL AudioOutput::fill(void* self, Uint8* stream, int bytes) {
    auto* output = static_cast<AudioOutput*>(self);
    // A stereo 16-bit frame takes 4 bytes, so a 4096-byte buffer asks the mixer for 1024 frames.
    output->mixer_.mix(reinterpret_cast<std::int16_t*>(stream),
                       bytes / static_cast<int>(2 * sizeof(std::int16_t)));
}

bool AudioOutput::open(int frames) {
    if (device_ != 0 && frames == frames_) {
        return true;
    }
    close();
    frames_ = frames;
    mixer_.prepare(frames_);
    return open();
}

bool AudioOutput::open() {
    if (device_ != 0) {
        return true;
    }
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = static_cast<Uint16>(frames_);
    want.callback = &AudioOutput::fill;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL hands the callback exactly this format and buffer size.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        if (!failedBefore_) {
            logInfo("no " + name_ + " output: " + SDL_GetError());
        }
        failedBefore_ = true;
        return false;
    }
    // SDL opens a device paused; the callback gets no turn until this.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::close() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

}  // namespace engine::sdl
