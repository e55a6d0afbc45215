#pragma once

#include <cstdint>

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

// "bgm_game" or "bgm_menu".
const char* musicName(int track);

}  // namespace assets
