#include "scene/art.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "scene/assets/badges.hpp"
#include "scene/assets/balls.hpp"
#include "scene/assets/canvas.hpp"
#include "scene/assets/catalog.hpp"
#include "scene/assets/music.hpp"
#include "scene/assets/palette.hpp"
#include "scene/assets/sounds.hpp"
#include "scene/assets/surfaces.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;

engine::PicturePtr toPicture(assets::RgbaImage image, std::string name) {
    return std::make_shared<const engine::Picture>(image.width, image.height,
                                                   std::move(image.pixels), std::move(name));
}

engine::AudioClipPtr toClip(assets::PcmClip clip) {
    const int channels = clip.channels > 0 ? clip.channels : 1;
    return std::make_shared<const engine::AudioClip>(std::move(clip.name), channels,
                                                     std::move(clip.samples));
}

// A switch: a pill track in `track` with the knob at one end.
assets::RgbaImage makeSwitch(int width, assets::Color track, bool knobRight) {
    const int height = std::max(2, width / 2);
    const int knob = std::max(1, height - std::max(1, height / 8) * 2);
    const int inset = (height - knob) / 2;
    assets::Canvas canvas(width, height);
    canvas.draw(assets::makeRoundedRect(width, height, static_cast<float>(height) / 2.f), 0, 0,
                track);
    canvas.draw(assets::makeKnob(knob), knobRight ? width - inset - knob : inset, inset);
    return canvas.toImage();
}

// A dark disc with a white padlock in the middle.
assets::RgbaImage makeLockMark(int size) {
    assets::Canvas canvas(size, size);
    canvas.draw(assets::makeDisc(size), 0, 0, assets::rgba(0x0B0D2A, 0.62f));
    const int glyph = std::max(1, size / 2);
    canvas.draw(assets::makeIcon(assets::Icon::Lock, glyph), (size - glyph) / 2,
                (size - glyph) / 2);
    return canvas.toImage();
}

}  // namespace

engine::Color toEngine(assets::Color color) {
    return {color.r, color.g, color.b, color.a};
}

SceneArt::SceneArt(ArtDetail detail)
    : detail_(detail), scale_(detail == ArtDetail::Full ? 0.5f : 0.0625f) {
    const bool full = detail == ArtDetail::Full;
    const int shrink = full ? 1 : 8;
    const auto sized = [shrink](int size) { return std::max(4, size / shrink); };

    auto ballPictures = assets::makeBallPictures(sized(assets::kBallPictureSize));
    for (std::size_t i = 0; i < ballPictures.size(); ++i) {
        balls_.push_back(toPicture(std::move(ballPictures[i]), "ball_" + std::to_string(i)));
    }
    for (int m = 0; m < assets::kModeCount; ++m) {
        badges_.push_back(toPicture(assets::makeModeBadge(m, sized(assets::kBadgeSize)),
                                    "mode_" + std::to_string(m)));
    }
    for (int i = 0; i < assets::kIconCount; ++i) {
        const auto icon = static_cast<assets::Icon>(i);
        const int size = assets::isGlyph(icon) ? assets::kIconSize : assets::kItemIconSize;
        icons_.push_back(toPicture(assets::makeIcon(icon, sized(size)),
                                   "icon_" + std::string(assets::iconName(icon))));
    }
    background_ = toPicture(
        assets::makeBackground(sized(assets::kBackgroundWidth), sized(assets::kBackgroundHeight),
                               palette::kBackgroundTop, palette::kBackgroundBottom),
        "background");
    disc_ = toPicture(assets::makeDisc(sized(assets::kDiscSize)), "disc");
    softCircle_ = toPicture(assets::makeSoftCircle(sized(assets::kParticleSize)), "particle_soft");
    sparkle_ = toPicture(assets::makeSparkle(sized(assets::kParticleSize)), "particle_sparkle");
    highlightRing_ =
        toPicture(assets::makeHighlightRing(sized(assets::kDiscSize)), "highlight_ring");
    switchOff_ = toPicture(makeSwitch(sized(160), palette::kToggleOff, false), "switch_off");
    switchOn_ = toPicture(makeSwitch(sized(160), palette::kToggleOn, true), "switch_on");

    lockMark_ = toPicture(makeLockMark(sized(assets::kDiscSize)), "lock_mark");

    for (int c = 0; c < assets::kBallColorCount; ++c) {
        colorSounds_.push_back(toClip(assets::makeColorSound(c)));
    }
    for (int t = 0; t < assets::kUiSoundCount; ++t) {
        uiSounds_.push_back(toClip(assets::makeUiSound(t)));
    }
    for (int t = 0; t < assets::kFeedbackSoundCount; ++t) {
        feedbackSounds_.push_back(toClip(assets::makeFeedbackSound(t)));
    }
}

const std::vector<engine::AudioClipPtr>& SceneArt::music() const {
    if (!music_.empty()) {
        return music_;
    }
    for (int t = 0; t < assets::kMusicTrackCount; ++t) {
        if (detail_ == ArtDetail::Full) {
            music_.push_back(toClip(assets::makeMusic(t)));
        } else {
            // A tenth of a second of silence under the track's name.
            music_.push_back(std::make_shared<const engine::AudioClip>(
                assets::musicName(t), 1, std::vector<std::int16_t>(assets::kSampleRate / 10, 0)));
        }
    }
    return music_;
}

const engine::PicturePtr& SceneArt::icon(assets::Icon icon) const {
    static const engine::PicturePtr none;
    const auto index = static_cast<std::size_t>(icon);
    return index < icons_.size() ? icons_[index] : none;
}

int SceneArt::px(float canvasUnits) const {
    return std::max(4, static_cast<int>(std::lround(canvasUnits * scale_)));
}

engine::PicturePtr SceneArt::roundedRect(engine::Vec2 size, float radius) const {
    const int w = px(size.x);
    const int h = px(size.y);
    const int r = std::min({px(radius), w / 2, h / 2});
    auto& slot = rounded_[{w, h, r}];
    if (!slot) {
        slot = toPicture(assets::makeRoundedRect(w, h, static_cast<float>(r)), "rounded");
    }
    return slot;
}

engine::PicturePtr SceneArt::shadow(engine::Vec2 size, float radius, float blur) const {
    const int w = px(size.x);
    const int h = px(size.y);
    const int r = std::min({px(radius), w / 2, h / 2});
    const int b = px(blur);
    auto& slot = shadows_[{w, h, r, b}];
    if (!slot) {
        slot = toPicture(assets::makeShadow(w, h, static_cast<float>(r), static_cast<float>(b)),
                         "shadow");
    }
    return slot;
}

engine::PicturePtr SceneArt::gameBackdrop(engine::Vec2 canvasSize, float topBar, engine::Rect well,
                                          float wellRadius) const {
    const int w = px(canvasSize.x);
    const int h = px(canvasSize.y);
    assets::Canvas canvas(w, h);
    canvas.draw(assets::makeBackground(w, h, palette::kBackgroundTop, palette::kBackgroundBottom),
                0, 0);
    const int bar = px(topBar);
    canvas.draw(assets::makeRoundedRect(w, bar, 0.0f), 0, 0, palette::kTopBar);
    // Picture rows run from the top; canvas y runs up.
    const int wellW = px(well.w);
    const int wellH = px(well.h);
    const int wellX = static_cast<int>(std::lround(well.x * scale_));
    const int wellY = static_cast<int>(std::lround((canvasSize.y - well.y - well.h) * scale_));
    const float radius = std::min({wellRadius * scale_, wellW / 2.0f, wellH / 2.0f});
    canvas.draw(assets::makeRoundedRect(wellW, wellH, radius), wellX, wellY, palette::kBoardWell);
    return toPicture(canvas.toImage(), "game_backdrop");
}

const SceneArt& sceneArt(ArtDetail detail) {
    static std::unique_ptr<SceneArt> full;
    static std::unique_ptr<SceneArt> quick;
    auto& slot = detail == ArtDetail::Full ? full : quick;
    if (!slot) {
        slot = std::make_unique<SceneArt>(detail);
    }
    return *slot;
}

}  // namespace game_scene
