/*
 * Builds the game's pictures and sounds in memory and hands out lists that point into them.
 * generateAssets runs the picture, effect and music generators in turn on one AssetSet and can
 * time each stage. Each generator replaces only its own fields, so it can also run alone or again.
 * A position in a vector is the colour, mode, icon or track number it was made from, and the
 * naming code relies on that order. The lists hold addresses inside the set, so the set has to
 * outlive them.
 */
#include "assets/catalog.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <span>
#include <string>

#include "assets/badges.hpp"
#include "assets/balls.hpp"
#include "assets/icons.hpp"
#include "assets/music.hpp"
#include "assets/palette.hpp"
#include "assets/sounds.hpp"
#include "assets/surfaces.hpp"
#include "common/modes.hpp"

namespace assets {
namespace {

using Clock = std::chrono::steady_clock;

// The double-based duration keeps the fraction: 1500 microseconds give 1.5.
double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

// The pointers stay valid only while this set lives and its vectors are not refilled. The nine
// single pictures are listed even when nothing has been generated.
std::vector<NamedImage> AssetSet::namedPictures() const {
    std::vector<NamedImage> out;
    for (std::size_t i = 0; i < balls.size(); ++i) {
        out.push_back({"ball_" + std::to_string(i), &balls[i]});
    }
    // Named after the mode's key in lower case: "mode_easy".
    const std::span<const modes::ModeInfo> table = modes::all();
    // Stops at the shorter of the two, so a set without badges adds no names. Pairing by index
    // works because generatePictures walks the same table.
    for (std::size_t i = 0; i < modeBadges.size() && i < table.size(); ++i) {
        std::string name = table[i].key;
        // The unsigned char parameter matters: std::tolower is undefined for negative values other
        // than EOF.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        out.push_back({"mode_" + name, &modeBadges[i]});
    }
    for (std::size_t i = 0; i < icons.size(); ++i) {
        out.push_back({"icon_" + std::string(iconName(static_cast<Icon>(i))), &icons[i]});
    }
    out.push_back({"panel", &panel});
    out.push_back({"button", &button});
    out.push_back({"panel_shadow", &panelShadow});
    out.push_back({"disc", &disc});
    out.push_back({"knob", &knob});
    out.push_back({"particle_soft", &softCircle});
    out.push_back({"particle_sparkle", &sparkle});
    out.push_back({"particle_ring", &ring});
    out.push_back({"background", &background});
    return out;
}

std::vector<const PcmClip*> AssetSet::allClips() const {
    std::vector<const PcmClip*> out;
    // The groups are listed by address, since copies would leave the result pointing at destroyed
    // clips.
    for (const auto* group : {&colorSounds, &uiSounds, &feedbackSounds, &music}) {
        for (const PcmClip& c : *group) {
            out.push_back(&c);
        }
    }
    return out;
}

// Vectors are cleared before refilling; otherwise a second run would append and leave stale
// pictures at the low indices.
void generatePictures(AssetSet& set) {
    set.balls = makeBallPictures(kBallPictureSize);
    set.modeBadges.clear();
    for (const modes::ModeInfo& mode : modes::all()) {
        set.modeBadges.push_back(makeModeBadge(mode, kBadgeSize));
    }
    set.icons.clear();
    for (int i = 0; i < kIconCount; ++i) {
        const auto icon = static_cast<Icon>(i);
        set.icons.push_back(makeIcon(icon, isGlyph(icon) ? kIconSize : kItemIconSize));
    }
    set.panel = makeRoundedRect(kPanelSize, kPanelSize, kPanelCorner);
    set.button = makeRoundedRect(kButtonWidth, kButtonHeight, kButtonCorner);
    set.panelShadow = makeShadow(kPanelSize, kPanelSize, kPanelCorner, kShadowBlur);
    set.disc = makeDisc(kDiscSize);
    set.knob = makeKnob(kDiscSize);
    set.softCircle = makeSoftCircle(kParticleSize);
    set.sparkle = makeSparkle(kParticleSize);
    set.ring = makeRingParticle(kParticleSize * 2);
    set.background = makeBackground(kBackgroundWidth, kBackgroundHeight, palette::kBackgroundTop,
                                    palette::kBackgroundBottom);
}

void generateEffectSounds(AssetSet& set) {
    set.colorSounds.clear();
    for (int i = 0; i < kBallColorCount; ++i) {
        set.colorSounds.push_back(makeColorSound(i));
    }
    set.uiSounds.clear();
    for (int i = 0; i < kUiSoundCount; ++i) {
        set.uiSounds.push_back(makeUiSound(i));
    }
    set.feedbackSounds.clear();
    for (int i = 0; i < kFeedbackSoundCount; ++i) {
        set.feedbackSounds.push_back(makeFeedbackSound(i));
    }
}

void generateMusic(AssetSet& set) {
    set.music.clear();
    for (int i = 0; i < kMusicTrackCount; ++i) {
        set.music.push_back(makeMusic(i));
    }
}

AssetSet generateAssets(GenerationTimes* times) {
    AssetSet set;
    const Clock::time_point start = Clock::now();
    generatePictures(set);
    const Clock::time_point afterPictures = Clock::now();
    generateEffectSounds(set);
    const Clock::time_point afterEffects = Clock::now();
    generateMusic(set);
    // The total is read after the music time, so it is never less than the three stages together.
    if (times != nullptr) {
        times->pictures_ms =
            std::chrono::duration<double, std::milli>(afterPictures - start).count();
        times->effects_ms =
            std::chrono::duration<double, std::milli>(afterEffects - afterPictures).count();
        times->music_ms = msSince(afterEffects);
        times->total_ms = msSince(start);
    }
    return set;
}

}  // namespace assets
