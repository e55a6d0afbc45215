#pragma once

#include <SDL.h>

#include <string>

#include "engine/sdl/voice_mixer.hpp"

namespace engine::sdl {

// One SDL audio device playing a VoiceMixer: interleaved stereo 16-bit at 44100 Hz (SDL
// converts only when the hardware takes another format), `frames` frames per buffer. The
// device's thread wakes once per buffer for as long as the device is open, even when it plays
// silence, so the owner opens it when something is to play and closes it when nothing does;
// the mixer and its voices stay across a close. The audio subsystem is the owner's to start.
class AudioOutput {
  public:
    AudioOutput(std::string name, int frames);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the device when it is closed. False when it cannot be opened (logged the first
    // time).
    bool open();
    // The same with `frames` per buffer from now on: an open device with another size is
    // closed and opened again (its voices go on where they were).
    bool open(int frames);
    void close();
    bool isOpen() const { return device_ != 0; }
    int frames() const { return frames_; }

    // Runs `f(mixer)` with the device's lock held (the audio thread then waits).
    template <typename F>
    decltype(auto) withMixer(F&& f) {
        Lock lock(device_);
        return f(mixer_);
    }
    template <typename F>
    decltype(auto) withMixer(F&& f) const {
        Lock lock(device_);
        return f(mixer_);
    }

  private:
    class Lock {
      public:
        explicit Lock(SDL_AudioDeviceID device) : device_(device) {
            if (device_ != 0) {
                SDL_LockAudioDevice(device_);
            }
        }
        ~Lock() {
            if (device_ != 0) {
                SDL_UnlockAudioDevice(device_);
            }
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

      private:
        SDL_AudioDeviceID device_;
    };
    static void SDLCALL fill(void* self, Uint8* stream, int bytes);

    std::string name_;
    int frames_;
    VoiceMixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool failedBefore_ = false;
};

}  // namespace engine::sdl
