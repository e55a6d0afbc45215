#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "engine/audio.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"
#include "scene/assets/color.hpp"
#include "scene/assets/icons.hpp"

namespace game_scene {

// How finely the pictures and sounds are made. The program uses Full. Quick makes the same
// pictures at a fraction of their size and the music tracks as short silent loops with the
// tracks' names, so a test process builds the scene in a fraction of the time; the scene itself
// (objects, components, wiring) is the same.
enum class ArtDetail { Full, Quick };

// The game's pictures and sounds as the engine takes them, made once per process and detail
// from the generated assets, and shared by every image and audio source that uses them.
class SceneArt {
  public:
    explicit SceneArt(ArtDetail detail);

    ArtDetail detail() const { return detail_; }

    const std::vector<engine::PicturePtr>& balls() const { return balls_; }
    const std::vector<engine::PicturePtr>& modeBadges() const { return badges_; }
    const engine::PicturePtr& icon(assets::Icon icon) const;
    const engine::PicturePtr& background() const { return background_; }
    const engine::PicturePtr& disc() const { return disc_; }
    const engine::PicturePtr& softCircle() const { return softCircle_; }
    const engine::PicturePtr& sparkle() const { return sparkle_; }
    // A white ring with a soft glow: a previewed group's outline, an armed item's glow.
    const engine::PicturePtr& highlightRing() const { return highlightRing_; }
    // Switch tracks with their knob: off (knob left) and on (knob right), 2:1 pictures.
    const engine::PicturePtr& switchOff() const { return switchOff_; }
    const engine::PicturePtr& switchOn() const { return switchOn_; }
    // A dark disc with a white padlock: the mark over a locked item button.
    const engine::PicturePtr& lockMark() const { return lockMark_; }

    // A white rounded rectangle for a widget of `size` canvas units with `radius` corners, made
    // on first use; the picture keeps the proportions so its corners stay round when stretched.
    engine::PicturePtr roundedRect(engine::Vec2 size, float radius) const;
    // The soft shadow of such a rectangle: a picture for a rectangle `blur` units larger on each
    // side.
    engine::PicturePtr shadow(engine::Vec2 size, float radius, float blur) const;

    // The game screen's backdrop for a canvas of `canvasSize`: the background with the top bar
    // (`topBar` units high) and the board's well (`well`, canvas units, y up, `wellRadius`
    // corners) painted in. It is opaque, so drawing it is a plain copy rather than three blends.
    engine::PicturePtr gameBackdrop(engine::Vec2 canvasSize, float topBar, engine::Rect well,
                                    float wellRadius) const;

    const std::vector<engine::AudioClipPtr>& colorSounds() const { return colorSounds_; }
    const std::vector<engine::AudioClipPtr>& uiSounds() const { return uiSounds_; }
    // By FeedbackSound value: tick, new_best, bump.
    const std::vector<engine::AudioClipPtr>& feedbackSounds() const { return feedbackSounds_; }
    // The two tracks, made on the first call (they take the longest to make, so the scene has
    // them made after its first frame is on screen).
    const std::vector<engine::AudioClipPtr>& music() const;

  private:
    int px(float canvasUnits) const;

    ArtDetail detail_;
    float scale_;
    std::vector<engine::PicturePtr> balls_;
    std::vector<engine::PicturePtr> badges_;
    std::vector<engine::PicturePtr> icons_;
    engine::PicturePtr background_;
    engine::PicturePtr disc_;
    engine::PicturePtr softCircle_;
    engine::PicturePtr sparkle_;
    engine::PicturePtr highlightRing_;
    engine::PicturePtr switchOff_;
    engine::PicturePtr switchOn_;
    engine::PicturePtr lockMark_;
    std::vector<engine::AudioClipPtr> colorSounds_;
    std::vector<engine::AudioClipPtr> uiSounds_;
    std::vector<engine::AudioClipPtr> feedbackSounds_;
    mutable std::vector<engine::AudioClipPtr> music_;
    mutable std::map<std::tuple<int, int, int>, engine::PicturePtr> rounded_;
    mutable std::map<std::tuple<int, int, int, int>, engine::PicturePtr> shadows_;
};

// The art of that detail, made on the first call.
const SceneArt& sceneArt(ArtDetail detail);

// A palette colour as the engine's widgets take it.
engine::Color toEngine(assets::Color color);

}  // namespace game_scene
