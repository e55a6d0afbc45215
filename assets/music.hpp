#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "assets/pcm.hpp"

namespace assets {

// Background tracks, by track number: 0 plays during a game, 1 on the menu.
inline constexpr int kMusicTrackCount = 2;
inline constexpr std::uint32_t kMusicSeed = 0xC0105BA1u;

// A gentle looping track. The loop is seamless: the last sample leads into the first as any
// sample leads into the next, because every note and echo that runs past the end continues at
// the start. The seed picks the melody; the same seed always gives the same track. A track
// number out of range renders nothing and makes an empty clip.
Signal renderMusic(int track, std::uint32_t seed = kMusicSeed);
PcmClip makeMusic(int track, std::uint32_t seed = kMusicSeed);

// Makes a track a step at a time, for a thread that must not be held up long (the page's only
// one): each step does about as much work as rendering `budget` samples of one note. The track
// is exactly the one renderMusic and makeMusic give, however its making is cut into steps.
class MusicMaker {
  public:
    // What the last step leaves: the track as a clip of samples, or as a signal.
    enum class Output { Clip, Signal };
    static constexpr std::size_t kStepSamples = 8192;

    explicit MusicMaker(int track, std::uint32_t seed = kMusicSeed, Output output = Output::Clip);
    ~MusicMaker();
    MusicMaker(MusicMaker&&) noexcept;
    MusicMaker& operator=(MusicMaker&&) noexcept;

    // Does one step; true once the track is finished (at once for a track out of range).
    bool step(std::size_t budget = kStepSamples);
    bool finished() const;
    // Finishes the track and hands it over (an empty one for a track out of range).
    PcmClip takeClip();
    Signal takeSignal();

  private:
    struct State;
    Output output_;
    std::unique_ptr<State> state_;
};

// "bgm_game" or "bgm_menu".
const char* musicName(int track);

}  // namespace assets
