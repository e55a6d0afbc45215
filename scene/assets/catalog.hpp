#pragma once

#include <string>
#include <vector>

#include "scene/assets/image.hpp"
#include "scene/assets/pcm.hpp"

namespace assets {

// Every picture and sound of the game, made by code.
struct AssetSet {
    std::vector<RgbaImage> balls;  // by colour number 0..5

    std::vector<PcmClip> colorSounds;  // by colour number 0..5
    std::vector<PcmClip> uiSounds;     // by UISoundType: click, hide, show, bomb, Horizontal
    std::vector<PcmClip> music;        // track 0 the game, track 1 the menu

    // Every picture with a file-friendly name, for tools and tests.
    std::vector<struct NamedImage> namedPictures() const;
    std::vector<const PcmClip*> allClips() const;
};

struct NamedImage {
    std::string name;
    const RgbaImage* image;
};

// Milliseconds spent on each group by the last generateAssets that was given a record.
struct GenerationTimes {
    double pictures_ms = 0.0;
    double effects_ms = 0.0;
    double music_ms = 0.0;
    double total_ms = 0.0;
};

// Makes everything. Deterministic: the same build gives the same pixels and samples.
AssetSet generateAssets(GenerationTimes* times = nullptr);

}  // namespace assets
