#include "scene/art.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "assets/badges.hpp"
#include "assets/balls.hpp"
#include "assets/canvas.hpp"
#include "assets/catalog.hpp"
#include "assets/music.hpp"
#include "assets/palette.hpp"
#include "assets/promos.hpp"
#include "assets/sounds.hpp"
#include "assets/surfaces.hpp"
#include "common/modes.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/runtime.hpp"

namespace game_scene {
namespace {

namespace palette = assets::palette;

// The largest a ball, a badge and an icon are shown, in canvas units.
constexpr float kBallShown = 100.0f;
constexpr float kBadgeShown = 150.0f;
constexpr float kIconShown = 136.0f;

engine::PicturePtr toPicture(assets::RgbaImage image, std::string name) {
    return std::make_shared<const engine::Picture>(image.width, image.height,
                                                   std::move(image.pixels), std::move(name));
}

// Stretched pictures with the same corners store the same pixels whatever their full size (the
// panels' shadows, buttons of one height): one copy of them is kept for all. Pictures are made
// on the asset worker and on the main thread, hence the lock.
std::shared_ptr<const std::vector<std::uint8_t>> sharedStoredPixels(
    std::vector<std::uint8_t> pixels, int width, int height) {
    using Pixels = std::shared_ptr<const std::vector<std::uint8_t>>;
    static std::mutex lock;
    static std::map<std::tuple<int, int, std::size_t>,
                    std::vector<std::weak_ptr<const std::vector<std::uint8_t>>>>
        kept;
    const std::size_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(pixels.data()), pixels.size()));
    const std::lock_guard guard(lock);
    auto& alike = kept[{width, height, hash}];
    std::erase_if(alike, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : alike) {
        if (Pixels same = weak.lock(); same && *same == pixels) {
            return same;
        }
    }
    auto made = std::make_shared<const std::vector<std::uint8_t>>(std::move(pixels));
    alike.push_back(made);
    return made;
}

engine::PicturePtr toPicture(SceneArt::Made made, std::string name) {
    if (made.width <= made.image.width && made.height <= made.image.height) {
        return toPicture(std::move(made.image), std::move(name));
    }
    return std::make_shared<const engine::Picture>(
        engine::Picture::Sharing{},
        sharedStoredPixels(std::move(made.image.pixels), made.image.width, made.image.height),
        std::max(made.width, made.image.width), std::max(made.height, made.image.height),
        made.image.width, made.image.height, std::move(name));
}

// Of a side `full` pixels long whose first and last `edge` pixels differ from the rest: how many
// are stored (the edges and a middle one stand for all the alike ones between them).
int storedSide(int full, int edge) {
    return std::min(full, 2 * edge + 1);
}

engine::AudioClipPtr toClip(assets::PcmClip clip) {
    const int channels = clip.channels > 0 ? clip.channels : 1;
    return std::make_shared<const engine::AudioClip>(std::move(clip.name), channels,
                                                     std::move(clip.samples));
}

// The clip `name` from the cache when it holds a sound this build made, else nullptr.
engine::AudioClipPtr fromCache(const std::optional<engine::ClipCache>& cache,
                               const std::string& name) {
    return cache ? cache->load(name) : nullptr;
}

// A clip just made, kept in the cache for the next start and read back as a later start reads
// it (mapped, in memory only while it plays), so the first start holds no more than the others.
engine::AudioClipPtr keptMade(const std::optional<engine::ClipCache>& cache,
                              engine::AudioClipPtr made) {
    if (cache && !made->samples().empty() && cache->store(*made)) {
        if (engine::AudioClipPtr kept = cache->load(made->name())) {
            return kept;
        }
    }
    return made;
}

// The clip `name` from the cache, else made (and kept for the next start). Runs on the asset
// queue.
template <typename Make>
engine::AudioClipPtr cachedOrMade(const std::optional<engine::ClipCache>& cache,
                                  const std::string& name, Make make) {
    if (engine::AudioClipPtr kept = fromCache(cache, name)) {
        return kept;
    }
    return keptMade(cache, toClip(make()));
}

// A track of music from the cache, else made a part at a time (MusicMaker's steps), so that a
// queue making assets in slices between frames never spends long on it in one frame.
class MusicJob final : public engine::AssetJob {
  public:
    using Deliver = std::function<void(engine::AudioClipPtr)>;
    MusicJob(int track, std::optional<engine::ClipCache> cache, Deliver deliver)
        : track_(track), cache_(std::move(cache)), deliver_(std::move(deliver)) {}

    void make() override {
        while (!makePart()) {
        }
    }
    bool makePart() override {
        if (!maker_) {
            if ((clip_ = fromCache(cache_, assets::musicName(track_)))) {
                return true;
            }
            maker_.emplace(track_);
        }
        if (!maker_->step()) {
            return false;
        }
        clip_ = keptMade(cache_, toClip(maker_->takeClip()));
        return true;
    }
    void deliver() override {
        if (clip_) {
            deliver_(std::move(clip_));
        }
    }

  private:
    int track_;
    std::optional<engine::ClipCache> cache_;
    Deliver deliver_;
    std::optional<assets::MusicMaker> maker_;
    engine::AudioClipPtr clip_;
};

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

std::string unitsKey(const char* kind, std::initializer_list<float> values) {
    std::string key = kind;
    char buffer[32];
    for (const float v : values) {
        std::snprintf(buffer, sizeof buffer, " %.1f", static_cast<double>(v));
        key += buffer;
    }
    return key;
}

}  // namespace

struct SceneArt::Entry {
    std::string key;
    Recipe recipe;
    engine::LazyPicturePtr picture = std::make_shared<engine::LazyPicture>();
    float madeFor = 0.0f;  // pixels per unit of the picture made last; 0 before
    bool queued = false;
    bool whenShown = false;
};

// Makes an entry's picture on the asset queue and hands it to the entry's lazy picture. Only
// the recipe and the scale are touched by make(); dropped undelivered (its runtime went away),
// the entry may be queued again.
class SceneArt::EntryJob : public engine::AssetJob {
  public:
    EntryJob(Entry& entry, float scale)
        : entry_(&entry), recipe_(entry.recipe), scale_(scale), key_(entry.key) {}
    ~EntryJob() override {
        if (!delivered_) {
            entry_->queued = false;
        }
    }
    void make() override { made_ = toPicture(recipe_(scale_), key_); }
    void deliver() override {
        delivered_ = true;
        entry_->queued = false;
        if (made_ && scale_ >= entry_->madeFor) {
            entry_->madeFor = scale_;
            entry_->picture->set(std::move(made_));
        }
    }

  private:
    Entry* entry_;
    Recipe recipe_;
    float scale_;
    std::string key_;
    engine::PicturePtr made_;
    bool delivered_ = false;
};

int artPixels(float units, float pixelsPerUnit) {
    return std::max(4, static_cast<int>(std::lround(units * pixelsPerUnit)));
}

engine::Color toEngine(assets::Color color) {
    return {color.r, color.g, color.b, color.a};
}

SceneArt::FirstPictures SceneArt::makeFirstPictures(ArtDetail detail, float pixelsPerUnit) {
    FirstPictures first = firstPicturesFor(detail, pixelsPerUnit);
    for (std::size_t part = 0; !makeFirstPicturesPart(first, part); ++part) {
    }
    return first;
}

SceneArt::FirstPictures SceneArt::firstPicturesFor(ArtDetail detail, float pixelsPerUnit) {
    FirstPictures first;
    first.detail = detail;
    first.pixelsPerUnit = detail == ArtDetail::Full ? pixelsPerUnit : 0.0625f;
    // Indexed by the mode's number.
    first.badges.resize(modes::all().size());
    return first;
}

bool SceneArt::makeFirstPicturesPart(FirstPictures& first, std::size_t part) {
    const bool full = first.detail == ArtDetail::Full;
    const float scale = first.pixelsPerUnit;
    const auto sized = [scale, full](int design, float shown) {
        return full ? std::min(design, artPixels(shown, scale)) : std::max(4, design / 8);
    };
    // The balls, then each mode's badge, then the background.
    const std::size_t modeCount = modes::all().size();
    if (part == 0) {
        auto ballPictures = assets::makeBallPictures(sized(assets::kBallPictureSize, kBallShown));
        for (std::size_t i = 0; i < ballPictures.size(); ++i) {
            first.balls.push_back(
                toPicture(std::move(ballPictures[i]), "ball_" + std::to_string(i)));
        }
        return false;
    }
    if (part <= modeCount) {
        const modes::ModeInfo& mode = modes::all()[part - 1];
        first.badges.at(static_cast<std::size_t>(mode.number)) =
            toPicture(assets::makeModeBadge(mode, sized(assets::kBadgeSize, kBadgeShown)),
                      "mode_" + std::to_string(mode.number));
        return false;
    }
    // The background is smooth everywhere (a gradient and large soft lights): made at a third
    // of its design size and drawn enlarged, it shows no pixel more than one level away from
    // the full size, with a ninth of the pixels kept.
    const int shrink = full ? 3 : 8;
    first.background =
        toPicture(assets::makeBackground(std::max(4, assets::kBackgroundWidth / shrink),
                                         std::max(4, assets::kBackgroundHeight / shrink),
                                         palette::kBackgroundTop, palette::kBackgroundBottom),
                  "background");
    return true;
}

SceneArt::SceneArt(ArtDetail detail, float pixelsPerUnit)
    : SceneArt(makeFirstPictures(detail, pixelsPerUnit)) {}

SceneArt::SceneArt(FirstPictures first)
    : detail_(first.detail),
      scale_(first.pixelsPerUnit),
      balls_(std::move(first.balls)),
      badges_(std::move(first.badges)),
      background_(std::move(first.background)) {}

SceneArt::~SceneArt() = default;

engine::LazyPicturePtr SceneArt::picture(const std::string& key, Recipe recipe,
                                         bool whenShown) const {
    auto& slot = entries_[key];
    if (!slot) {
        slot = std::make_unique<Entry>();
        slot->key = key;
        slot->recipe = std::move(recipe);
        slot->whenShown = whenShown;
        order_.push_back(slot.get());
        byPicture_[slot->picture.get()] = slot.get();
        if (whenShown) {
            // Entries live as long as this art, which outlives every scene that shows them.
            slot->picture->setMaker([this, entry = slot.get()] {
                if (engine::Runtime* runtime = engine::Runtime::current();
                    runtime != nullptr && !entry->queued) {
                    submit(*entry, runtime->assets());
                }
            });
        } else if (engine::Runtime* runtime = engine::Runtime::current();
                   runtime != nullptr && runtime->scene().loaded()) {
            // Asked for while the game runs: made on its queue, not in this frame.
            submit(*slot, runtime->assets());
        }
    }
    return slot->picture;
}

void SceneArt::make(Entry& entry) const {
    entry.madeFor = scale_;
    entry.picture->set(toPicture(entry.recipe(scale_), entry.key));
}

void SceneArt::submit(Entry& entry, engine::AssetQueue& queue) const {
    entry.queued = true;
    queue.submit(std::make_unique<EntryJob>(entry, scale_));
}

std::vector<SceneArt::Entry*> SceneArt::unmadeShownBy(const engine::GameObject& root) const {
    std::vector<Entry*> entries;
    for (const engine::Image* image : root.getComponentsInChildren<engine::Image>()) {
        if (const engine::LazyPicturePtr& lazy = image->lazyPicture(); lazy && !lazy->ready()) {
            if (auto found = byPicture_.find(lazy.get()); found != byPicture_.end()) {
                entries.push_back(found->second);
            }
        }
    }
    return entries;
}

void SceneArt::makeShownBy(const engine::GameObject& root) const {
    for (Entry* entry : unmadeShownBy(root)) {
        if (!entry->picture->ready()) {  // two images may show one picture
            make(*entry);
        }
    }
}

void SceneArt::queueShownBy(const engine::GameObject& root, engine::AssetQueue& queue) const {
    for (Entry* entry : unmadeShownBy(root)) {
        if (!entry->queued) {
            submit(*entry, queue);
        }
    }
}

void SceneArt::queueRest(engine::AssetQueue& queue) const {
    for (Entry* entry : order_) {
        if (!entry->picture->ready() && !entry->queued && !entry->whenShown) {
            submit(*entry, queue);
        }
    }
}

int SceneArt::pending() const {
    return static_cast<int>(std::count_if(
        order_.begin(), order_.end(), [](const Entry* entry) { return !entry->picture->ready(); }));
}

void SceneArt::setPixelsPerUnit(float pixelsPerUnit, engine::AssetQueue* queue) {
    if (detail_ != ArtDetail::Full || pixelsPerUnit <= scale_ * 1.01f) {
        return;
    }
    scale_ = pixelsPerUnit;
    if (queue == nullptr) {
        return;
    }
    for (Entry* entry : order_) {
        if (entry->madeFor > 0.0f && entry->madeFor < scale_) {
            submit(*entry, *queue);
        }
    }
}

engine::LazyPicturePtr SceneArt::icon(assets::Icon icon) const {
    const auto index = static_cast<int>(icon);
    if (index < 0 || index >= assets::kIconCount) {
        return nullptr;
    }
    const bool full = detail_ == ArtDetail::Full;
    const int design = assets::isGlyph(icon) ? assets::kIconSize : assets::kItemIconSize;
    return picture("icon_" + std::string(assets::iconName(icon)), [icon, design, full](float s) {
        return assets::makeIcon(
            icon, full ? std::min(design, artPixels(kIconShown, s)) : std::max(4, design / 8));
    });
}

engine::LazyPicturePtr SceneArt::disc() const {
    return picture("disc", [](float s) { return assets::makeDisc(artPixels(136.0f, s)); });
}

engine::LazyPicturePtr SceneArt::switchOff() const {
    return picture("switch_off", [](float s) {
        return makeSwitch(artPixels(176.0f, s), palette::kToggleOff, false);
    });
}

engine::LazyPicturePtr SceneArt::switchOn() const {
    return picture("switch_on", [](float s) {
        return makeSwitch(artPixels(176.0f, s), palette::kToggleOn, true);
    });
}

engine::LazyPicturePtr SceneArt::lockMark() const {
    return picture("lock_mark", [](float s) { return makeLockMark(artPixels(136.0f, s)); });
}

engine::LazyPicturePtr SceneArt::highlightRing() const {
    // Shown at most around an item button, 168 units across.
    return picture("highlight_ring",
                   [](float s) { return assets::makeHighlightRing(artPixels(168.0f, s)); });
}

engine::LazyPicturePtr SceneArt::promo(int index) const {
    if (index < 0 || index >= assets::kPromoCount) {
        return nullptr;
    }
    // Shown 720 units wide on the advertisement card.
    return picture(
        "promo_" + std::to_string(index),
        [index](float s) {
            return assets::makePromoPicture(static_cast<assets::Promo>(index),
                                            artPixels(720.0f, s));
        },
        true);
}

// Rounded rectangles and their shadows are alike along their straight sides, so they are kept
// stretched: the corners, and one middle row and column for everything between them. The
// edges include a few pixels more than the corners, so that the middle of the small picture
// is made exactly as the middle of the large one (edge smoothing included).
engine::LazyPicturePtr SceneArt::roundedRect(engine::Vec2 size, float radius) const {
    return picture(unitsKey("rounded", {size.x, size.y, radius}), [size, radius](float s) {
        const int w = artPixels(size.x, s);
        const int h = artPixels(size.y, s);
        const int r = std::min({artPixels(radius, s), w / 2, h / 2});
        const int edge = r + 3;
        return Made(assets::makeRoundedRect(storedSide(w, edge), storedSide(h, edge),
                                            static_cast<float>(r)),
                    w, h);
    });
}

engine::LazyPicturePtr SceneArt::shadow(engine::Vec2 size, float radius, float blur) const {
    return picture(
        unitsKey("shadow", {size.x, size.y, radius, blur}), [size, radius, blur](float s) {
            const int w = artPixels(size.x, s);
            const int h = artPixels(size.y, s);
            const int r = std::min({artPixels(radius, s), w / 2, h / 2});
            const int b = artPixels(blur, s);
            // The picture is the rectangle and the blur around it; the blur also reaches b
            // pixels inwards.
            const int edge = 2 * b + r + 3;
            const int storedW = storedSide(w + 2 * b, edge) - 2 * b;
            const int storedH = storedSide(h + 2 * b, edge) - 2 * b;
            return Made(
                assets::makeShadow(storedW, storedH, static_cast<float>(r), static_cast<float>(b)),
                w + 2 * b, h + 2 * b);
        });
}

engine::LazyPicturePtr SceneArt::gameBackdrop(engine::Vec2 canvasSize, float topBar,
                                              engine::Rect well, float wellRadius) const {
    const std::string key = unitsKey("game_backdrop", {canvasSize.x, canvasSize.y, topBar, well.x,
                                                       well.y, well.w, well.h, wellRadius});
    return picture(
        key,
        [=](float s) {
            const int w = artPixels(canvasSize.x, s);
            const int h = artPixels(canvasSize.y, s);
            assets::Canvas canvas(w, h);
            canvas.draw(
                assets::makeBackground(w, h, palette::kBackgroundTop, palette::kBackgroundBottom),
                0, 0);
            canvas.draw(assets::makeRoundedRect(w, artPixels(topBar, s), 0.0f), 0, 0,
                        palette::kTopBar);
            // Picture rows run from the top; canvas y runs up.
            const int wellW = artPixels(well.w, s);
            const int wellH = artPixels(well.h, s);
            const int wellX = static_cast<int>(std::lround(well.x * s));
            const int wellY = static_cast<int>(std::lround((canvasSize.y - well.y - well.h) * s));
            const float radius = std::min({wellRadius * s, wellW / 2.0f, wellH / 2.0f});
            canvas.draw(assets::makeRoundedRect(wellW, wellH, radius), wellX, wellY,
                        palette::kBoardWell);
            return canvas.toImage();
        },
        true);
}

void SceneArt::requestEffects(engine::AssetQueue& queue,
                              std::function<void(const Effects&)> done) const {
    if (effects_) {
        done(*effects_);
        return;
    }
    // A job for each sound, so that a queue making them in slices between frames takes them a
    // few at a time; they are delivered in order, and the last one hands over the set.
    struct Gathered {
        Effects effects;
        std::size_t delivered = 0;
        std::function<void(const Effects&)> done;
    };
    auto gathered = std::make_shared<Gathered>();
    gathered->done = std::move(done);
    std::vector<std::pair<std::string, std::function<assets::PcmClip()>>> sounds;
    for (int c = 0; c < assets::kBallColorCount; ++c) {
        sounds.emplace_back("color_" + std::to_string(c),
                            [c] { return assets::makeColorSound(c); });
    }
    for (int t = 0; t < assets::kUiSoundCount; ++t) {
        sounds.emplace_back(assets::uiSoundName(t), [t] { return assets::makeUiSound(t); });
    }
    for (int t = 0; t < assets::kFeedbackSoundCount; ++t) {
        sounds.emplace_back(assets::feedbackSoundName(t),
                            [t] { return assets::makeFeedbackSound(t); });
    }
    constexpr auto colors = static_cast<std::size_t>(assets::kBallColorCount);
    constexpr auto ui = static_cast<std::size_t>(assets::kUiSoundCount);
    const std::size_t count = sounds.size();
    gathered->effects.colors.resize(colors);
    gathered->effects.ui.resize(ui);
    gathered->effects.feedback.resize(count - colors - ui);
    for (std::size_t i = 0; i < count; ++i) {
        queue.submit(engine::assetJob(
            [cache = soundCache_, name = sounds[i].first, make = sounds[i].second] {
                return cachedOrMade(cache, name, make);
            },
            [this, gathered, i, count](engine::AudioClipPtr clip) {
                Effects& e = gathered->effects;
                if (i < colors) {
                    e.colors[i] = std::move(clip);
                } else if (i < colors + ui) {
                    e.ui[i - colors] = std::move(clip);
                } else {
                    e.feedback[i - colors - ui] = std::move(clip);
                }
                // A sound that failed to be made leaves the set unfinished, and so unused.
                if (++gathered->delivered < count) {
                    return;
                }
                if (!effects_) {
                    effects_ = std::make_shared<Effects>(std::move(gathered->effects));
                }
                gathered->done(*effects_);
            }));
    }
}

void SceneArt::requestMusic(
    engine::AssetQueue& queue,
    std::function<void(int track, const engine::AudioClipPtr& clip)> done) const {
    if (music_.empty()) {
        music_.resize(static_cast<std::size_t>(assets::kMusicTrackCount));
    }
    const bool full = detail_ == ArtDetail::Full;
    // The menu's track first: the menu asks for it a third of a second after the start.
    for (int track = assets::kMusicTrackCount - 1; track >= 0; --track) {
        const auto index = static_cast<std::size_t>(track);
        if (music_[index]) {
            done(track, music_[index]);
            continue;
        }
        auto deliver = [this, done, index, track](engine::AudioClipPtr made) {
            if (!music_[index]) {
                music_[index] = std::move(made);
            }
            done(track, music_[index]);
        };
        if (full) {
            queue.submit(std::make_unique<MusicJob>(track, soundCache_, std::move(deliver)));
            continue;
        }
        // A tenth of a second of silence under the track's name.
        queue.submit(engine::assetJob(
            [track] {
                return std::make_shared<const engine::AudioClip>(
                    assets::musicName(track), 1,
                    std::vector<std::int16_t>(assets::kSampleRate / 10, 0));
            },
            std::move(deliver)));
    }
}

namespace {

std::unique_ptr<SceneArt>& artSlot(ArtDetail detail) {
    static std::unique_ptr<SceneArt> full;
    static std::unique_ptr<SceneArt> quick;
    return detail == ArtDetail::Full ? full : quick;
}

}  // namespace

SceneArt& sceneArt(ArtDetail detail, float pixelsPerUnit) {
    auto& slot = artSlot(detail);
    // Prepared for another resolution and not used yet: made again for this one.
    if (slot && detail == ArtDetail::Full && slot->registered() == 0 &&
        std::abs(slot->pixelsPerUnit() - pixelsPerUnit) > 0.01f * pixelsPerUnit) {
        slot.reset();
    }
    if (!slot) {
        slot = std::make_unique<SceneArt>(detail, pixelsPerUnit);
    }
    return *slot;
}

void prepareSceneArt(engine::AssetQueue& queue, float pixelsPerUnit) {
    // A part per kind of picture, so that a queue making them in slices between frames takes
    // them a few at a time.
    class FirstPicturesJob final : public engine::AssetJob {
      public:
        explicit FirstPicturesJob(float pixelsPerUnit)
            : first_(SceneArt::firstPicturesFor(ArtDetail::Full, pixelsPerUnit)) {}
        void make() override {
            while (!makePart()) {
            }
        }
        bool makePart() override { return SceneArt::makeFirstPicturesPart(first_, next_++); }
        void deliver() override {
            auto& slot = artSlot(ArtDetail::Full);
            if (!slot) {
                slot = std::make_unique<SceneArt>(std::move(first_));
            }
        }

      private:
        SceneArt::FirstPictures first_;
        std::size_t next_ = 0;
    };
    queue.submit(std::make_unique<FirstPicturesJob>(pixelsPerUnit));
}

}  // namespace game_scene
