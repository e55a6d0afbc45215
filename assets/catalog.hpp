#pragma once

#include <string>
#include <vector>

#include "assets/image.hpp"
#include "assets/pcm.hpp"

namespace assets {

// Sizes of the stock pictures. Rounded rectangles can be stretched as nine-slices with their
// corner radius as margin; every maker also takes any other size.
inline constexpr int kPanelSize = 192;
inline constexpr float kPanelCorner = 40.f;
inline constexpr int kButtonWidth = 320;
inline constexpr int kButtonHeight = 112;
inline constexpr float kButtonCorner = 56.f;
inline constexpr float kShadowBlur = 24.f;
inline constexpr int kDiscSize = 128;
inline constexpr int kParticleSize = 64;
inline constexpr int kBackgroundWidth = 270;
inline constexpr int kBackgroundHeight = 480;

struct NamedImage {
    std::string name;
    const RgbaImage* image;
};

// Every picture and sound of the game, made by code.
struct AssetSet {
    std::vector<RgbaImage> balls;       // by colour number 0..5
    std::vector<RgbaImage> modeBadges;  // by GameMode: Easy, Normal, Hard, Time
    std::vector<RgbaImage> icons;       // by Icon
    RgbaImage panel;                    // white rounded square, kPanelCorner corners
    RgbaImage button;                   // white pill
    RgbaImage panelShadow;              // shadow for the panel, kShadowBlur wider on each side
    RgbaImage disc;                     // white disc: round buttons
    RgbaImage knob;                     // switch knob
    RgbaImage softCircle;               // particle
    RgbaImage sparkle;                  // particle
    RgbaImage ring;                     // particle
    RgbaImage background;               // screen background, stretched to the screen

    std::vector<PcmClip> colorSounds;     // by colour number 0..5
    std::vector<PcmClip> uiSounds;        // by UISoundType: click, hide, show, bomb, Horizontal
    std::vector<PcmClip> feedbackSounds;  // by FeedbackSound: tick, new_best, bump
    std::vector<PcmClip> music;           // track 0 the game, track 1 the menu

    // Every picture with a file-friendly name, for tools and tests.
    std::vector<NamedImage> namedPictures() const;
    std::vector<const PcmClip*> allClips() const;
};

// Milliseconds spent on each group by generateAssets.
struct GenerationTimes {
    double pictures_ms = 0.0;
    double effects_ms = 0.0;
    double music_ms = 0.0;
    double total_ms = 0.0;
};

// Makes everything. Deterministic: the same build gives the same pixels and samples.
AssetSet generateAssets(GenerationTimes* times = nullptr);

// The pictures alone, and the sounds alone (effects and music), for callers that need one.
void generatePictures(AssetSet& set);
void generateEffectSounds(AssetSet& set);
void generateMusic(AssetSet& set);

}  // namespace assets
