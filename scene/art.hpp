#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "assets/color.hpp"
#include "assets/icons.hpp"
#include "assets/image.hpp"
#include "engine/asset_queue.hpp"
#include "engine/audio.hpp"
#include "engine/clip_cache.hpp"
#include "engine/lazy_picture.hpp"
#include "engine/math.hpp"
#include "engine/picture.hpp"

namespace engine {
class GameObject;
}

namespace game_scene {

// How finely the pictures and sounds are made. The program uses Full. Quick makes the same
// pictures at a fraction of their size and the music tracks as short silent loops with the
// tracks' names, so a test process builds the scene in a fraction of the time; the scene itself
// (objects, components, wiring) is the same.
enum class ArtDetail { Full, Quick };

// The game's pictures and sounds as the engine takes them, shared by every image and audio
// source that uses them, made once per process and detail.
//
// Only the balls, the mode badges and the menu's background are made at once. Every other
// picture is lazy (engine::LazyPicture): registered under a key with a recipe, and made when
// the scene asks for it, either at once (makeShownBy: what the first screen shows) or on the
// runtime's asset queue (queueRest), so the first frame waits only for what it draws. Pictures
// are made for `pixelsPerUnit` output pixels per canvas unit.
class SceneArt {
  public:
    // What a recipe makes: a picture, or a small one that stands for a larger picture whose
    // middle rows and columns are all alike (see engine::Picture's stretched pictures).
    struct Made {
        Made(assets::RgbaImage picture) : image(std::move(picture)) {}  // NOLINT: a plain picture
        Made(assets::RgbaImage stored, int fullWidth, int fullHeight)
            : image(std::move(stored)), width(fullWidth), height(fullHeight) {}
        assets::RgbaImage image;
        int width = 0;  // the full size; 0 for the image's own
        int height = 0;
    };
    // Makes a picture for `pixelsPerUnit` output pixels per canvas unit. It runs on the asset
    // worker thread: it may use only what it captured by value, never the scene.
    using Recipe = std::function<Made(float pixelsPerUnit)>;

    // The pictures made before the scene is built: the balls, the mode badges and the menu's
    // background. Made from values only, so any thread may make them.
    struct FirstPictures {
        ArtDetail detail = ArtDetail::Full;
        float pixelsPerUnit = 0.5f;
        std::vector<engine::PicturePtr> balls;
        std::vector<engine::PicturePtr> badges;
        engine::PicturePtr background;
    };
    static FirstPictures makeFirstPictures(ArtDetail detail, float pixelsPerUnit);
    // The same a part at a time: firstPicturesFor gives the empty set, each call of
    // makeFirstPicturesPart makes part number `part` (0, 1, ...) into it, true for the last.
    static FirstPictures firstPicturesFor(ArtDetail detail, float pixelsPerUnit);
    static bool makeFirstPicturesPart(FirstPictures& first, std::size_t part);

    explicit SceneArt(ArtDetail detail, float pixelsPerUnit = 0.5f);
    explicit SceneArt(FirstPictures first);
    // Outlives every queue it put jobs on (sceneArt's live to the end of the process).
    ~SceneArt();
    SceneArt(const SceneArt&) = delete;
    SceneArt& operator=(const SceneArt&) = delete;

    ArtDetail detail() const { return detail_; }
    float pixelsPerUnit() const { return scale_; }
    // The output's pixels per canvas unit changed (a resize). When it needs more than the art
    // was made for, every picture made so far is made again on `queue` and reaches its images
    // when ready.
    void setPixelsPerUnit(float pixelsPerUnit, engine::AssetQueue* queue = nullptr);

    const std::vector<engine::PicturePtr>& balls() const { return balls_; }
    const std::vector<engine::PicturePtr>& modeBadges() const { return badges_; }
    const engine::PicturePtr& background() const { return background_; }

    // The lazy pictures. New art is registered the same way: picture(key, recipe).
    engine::LazyPicturePtr icon(assets::Icon icon) const;
    engine::LazyPicturePtr disc() const;
    // Switch tracks with their knob: off (knob left) and on (knob right), 2:1 pictures.
    engine::LazyPicturePtr switchOff() const;
    engine::LazyPicturePtr switchOn() const;
    // A dark disc with a white padlock: the mark over a locked item button.
    engine::LazyPicturePtr lockMark() const;
    // A white ring with a soft glow: a previewed group's outline, an armed item's glow.
    engine::LazyPicturePtr highlightRing() const;
    // A white rounded rectangle for a widget of `size` canvas units with `radius` corners; the
    // picture keeps the proportions so its corners stay round when stretched.
    engine::LazyPicturePtr roundedRect(engine::Vec2 size, float radius) const;
    // The soft shadow of such a rectangle: a picture for a rectangle `blur` units larger on each
    // side.
    engine::LazyPicturePtr shadow(engine::Vec2 size, float radius, float blur) const;
    // The game screen's backdrop for a canvas of `canvasSize`: the background with the top bar
    // (`topBar` units high) and the board's well (`well`, canvas units, y up, `wellRadius`
    // corners) painted in. It is opaque, so drawing it is a plain copy rather than three blends.
    engine::LazyPicturePtr gameBackdrop(engine::Vec2 canvasSize, float topBar, engine::Rect well,
                                        float wellRadius) const;

    // The picture of a house advertisement (assets::Promo; nullptr for another index).
    engine::LazyPicturePtr promo(int index) const;

    // The lazy picture registered under `key`, registering `recipe` for it on the first call.
    // Registered while a loaded scene runs, it goes onto that runtime's asset queue at once.
    // `whenShown` (large art of screens not shown at start): made on the runtime's queue only
    // once an image showing it is switched on, and shown the moment it is made.
    engine::LazyPicturePtr picture(const std::string& key, Recipe recipe,
                                   bool whenShown = false) const;

    // Makes, here and now, every picture not made yet that an image under `root` (active or
    // not) shows.
    void makeShownBy(const engine::GameObject& root) const;
    // The same pictures onto `queue` instead, for a caller that waits for them later.
    void queueShownBy(const engine::GameObject& root, engine::AssetQueue& queue) const;
    // Puts every registered picture not made yet onto `queue`, in the order registered, but for
    // those made when shown.
    void queueRest(engine::AssetQueue& queue) const;
    // Pictures registered and not made yet (those made when shown included).
    int pending() const;
    // Pictures registered, made or not.
    int registered() const { return static_cast<int>(order_.size()); }

    // The sounds. Effects and music are made on an asset queue (they take long to make, and the
    // first ones are needed only after the first frame); the callback gets them on the main
    // thread, at once when they were made before in this process.
    struct Effects {
        std::vector<engine::AudioClipPtr> colors;
        std::vector<engine::AudioClipPtr> ui;
        std::vector<engine::AudioClipPtr> feedback;  // by FeedbackSound
    };
    void requestEffects(engine::AssetQueue& queue, std::function<void(const Effects&)> done) const;
    void requestMusic(engine::AssetQueue& queue,
                      std::function<void(int track, const engine::AudioClipPtr& clip)> done) const;
    // Where finished sounds are kept between starts (the program's cache directory), so that a
    // later start reads them instead of making them; none (the default, tests) makes them every
    // time. Set before the sounds are first asked for.
    void setSoundCache(std::optional<engine::ClipCache> cache) { soundCache_ = std::move(cache); }

  private:
    struct Entry;
    class EntryJob;
    void make(Entry& entry) const;
    void submit(Entry& entry, engine::AssetQueue& queue) const;
    // The entries of the pictures not made yet that images under `root` show.
    std::vector<Entry*> unmadeShownBy(const engine::GameObject& root) const;

    ArtDetail detail_;
    float scale_;
    std::vector<engine::PicturePtr> balls_;
    std::vector<engine::PicturePtr> badges_;
    engine::PicturePtr background_;
    mutable std::map<std::string, std::unique_ptr<Entry>> entries_;
    mutable std::vector<Entry*> order_;
    mutable std::map<const engine::LazyPicture*, Entry*> byPicture_;
    mutable std::shared_ptr<Effects> effects_;
    mutable std::vector<engine::AudioClipPtr> music_;
    std::optional<engine::ClipCache> soundCache_;
};

// The art of that detail, made on the first call (for `pixelsPerUnit`; see setPixelsPerUnit
// for later changes).
SceneArt& sceneArt(ArtDetail detail, float pixelsPerUnit = 0.5f);

// Starts making the full art's first pictures for `pixelsPerUnit` on `queue` (a worker's), so
// that they are made while the program opens its window; delivered, they become
// sceneArt(ArtDetail::Full). Art asked for at another resolution before anything was
// registered is made afresh.
void prepareSceneArt(engine::AssetQueue& queue, float pixelsPerUnit);

// Pixels of a picture `units` canvas units long, at `pixelsPerUnit` (at least 4): how recipes
// size their pictures.
int artPixels(float units, float pixelsPerUnit);

// A palette colour as the engine's widgets take it.
engine::Color toEngine(assets::Color color);

}  // namespace game_scene
