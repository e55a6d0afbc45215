// The scene's art is made lazily: the menu's pictures before the first frame, the rest on the
// runtime's asset queue, and whatever is asked for while the game runs on that queue too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/balls.hpp"
#include "assets/pcm.hpp"
#include "assets/surfaces.hpp"
#include "engine/game_object.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "scene/art.hpp"
#include "scene/game_scene.hpp"
#include "scene/scene_paths.hpp"

namespace {

namespace paths = game_scene::paths;
using game_scene::ArtDetail;
using game_scene::SceneArt;

int awaiting(const engine::GameObject& root) {
    int count = 0;
    for (const engine::Image* image : root.getComponentsInChildren<engine::Image>()) {
        count += image->awaitingPicture() ? 1 : 0;
    }
    return count;
}

TEST(SceneArt, TheMenuIsReadyWhenTheSceneIsBuiltAndTheRestArrivesFromTheQueue) {
    // Fresh art: the process' own may have made pictures for another test's scene already (the
    // counts below would then be lower). Outlives the runner's queue.
    SceneArt art(ArtDetail::Quick);
    engine::HeadlessRunner run;
    game_scene::GameSceneOptions options{ArtDetail::Quick};
    options.artInstance = &art;
    game_scene::buildGameScene(run.scene(), options);
    const engine::GameObject* menu = run.scene().find(paths::kMenu);
    const engine::GameObject* canvas = run.scene().find(paths::kCanvas);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(awaiting(*menu), 0);
    EXPECT_GT(menu->getComponentsInChildren<engine::Image>().size(), 10u);

    run.runtime().assets().finish();
    // All but the game screen's backdrop, which is made when that screen is switched on.
    engine::GameObject* game = run.scene().find(paths::kGame);
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(awaiting(*canvas), 1);
    EXPECT_EQ(awaiting(*game), 1);
    game->setActive(true);
    run.step();
    run.runtime().assets().finish();
    EXPECT_EQ(awaiting(*canvas), 0);
}

// The program's start: the menu's pictures go onto the queue ahead of the rest, so they are made
// while the fonts open; waiting for just those readies the whole menu and leaves the rest queued.
TEST(SceneArt, TheMenuQueuedFirstIsReadyAfterItsJobsAloneWhileTheRestWaits) {
    SceneArt art(
        ArtDetail::Quick);  // fresh, so nothing was made by another test; outlives the jobs
    engine::HeadlessRunner run;
    game_scene::GameSceneOptions options{ArtDetail::Quick};
    options.artInstance = &art;
    options.queueFirstScreen = true;
    const std::uint64_t firstScreen = game_scene::buildGameScene(run.scene(), options);
    const engine::GameObject* menu = run.scene().find(paths::kMenu);
    const engine::GameObject* canvas = run.scene().find(paths::kCanvas);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(canvas, nullptr);
    const int menuWaits = awaiting(*menu);
    EXPECT_GT(menuWaits, 5);
    EXPECT_GT(run.runtime().assets().submitted(), firstScreen);  // the rest queued behind

    run.runtime().assets().finishFirst(firstScreen);
    EXPECT_EQ(awaiting(*menu), 0);
    EXPECT_GT(awaiting(*canvas), 1);  // more than the backdrop made only when shown
    run.runtime().assets().finish();
    EXPECT_EQ(awaiting(*canvas), 1);
}

TEST(SceneArt, APictureQueuedOnARuntimeThatWentAwayIsQueuedAgainLater) {
    SceneArt art(ArtDetail::Quick);
    std::atomic<int> made = 0;
    std::atomic<float> scale = 0.0f;
    const auto lazy = art.picture("probe", [&made, &scale](float pixelsPerUnit) {
        ++made;
        scale = pixelsPerUnit;
        return assets::RgbaImage{1, 1, {255, 255, 255, 255}};
    });
    EXPECT_EQ(art.picture("probe", nullptr), lazy);  // one entry per key
    EXPECT_EQ(art.pending(), 1);
    {
        engine::AssetQueue gone(engine::AssetQueue::Mode::Slices);
        art.queueRest(gone);
        art.queueRest(gone);  // already queued: not twice
    }
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(lazy->ready());

    engine::AssetQueue queue(engine::AssetQueue::Mode::Worker);
    art.queueRest(queue);
    queue.finish();
    EXPECT_EQ(made, 1);
    EXPECT_FLOAT_EQ(scale, art.pixelsPerUnit());
    ASSERT_TRUE(lazy->ready());
    EXPECT_EQ(lazy->picture()->width(), 1);
    EXPECT_EQ(art.pending(), 0);
}

TEST(SceneArt, ArtAskedForWhileTheGameRunsGoesOntoItsQueueAndASharperScaleRemakesIt) {
    engine::HeadlessRunner run;
    run.load();
    SceneArt art(ArtDetail::Full, 0.25f);
    const auto lazy = art.roundedRect({40.0f, 20.0f}, 10.0f);
    EXPECT_FALSE(lazy->ready());
    run.step();  // made in a slice of the frame
    ASSERT_TRUE(lazy->ready());
    EXPECT_EQ(lazy->picture()->width(), 10);

    art.setPixelsPerUnit(0.2f, &run.runtime().assets());  // less: kept
    art.setPixelsPerUnit(0.5f, &run.runtime().assets());
    EXPECT_EQ(lazy->picture()->width(), 10);  // the old one until the new one is made
    run.step();
    EXPECT_EQ(lazy->picture()->width(), 20);
}

// The largest difference between two pictures' bytes (256 when their sizes differ).
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) {
        return 256;
    }
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        largest = std::max(largest, std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i])));
    }
    return largest;
}

TEST(SceneArt, RoundedRectanglesAndShadowsAreKeptSmallYetDrawAsTheWholePicture) {
    struct Case {
        engine::Vec2 size;
        float radius;
        float blur;
        float scale;
    };
    // Panels, a pill (the radius is half the height), a shadow with more blur than radius, a
    // picture too small to stretch, and a larger scale.
    const Case cases[] = {{{900.0f, 1540.0f}, 48.0f, 36.0f, 0.5f},
                          {{340.0f, 64.0f}, 32.0f, 20.0f, 0.5f},
                          {{800.0f, 700.0f}, 12.0f, 40.0f, 0.5f},
                          {{40.0f, 20.0f}, 10.0f, 4.0f, 0.25f},
                          {{860.0f, 540.0f}, 44.0f, 28.0f, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.x << "x" << c.size.y << " r" << c.radius
                                        << " blur " << c.blur << " at " << c.scale);
        SceneArt art(ArtDetail::Full, c.scale);
        const auto rounded = art.roundedRect(c.size, c.radius);
        const auto shadow = art.shadow(c.size, c.radius, c.blur);
        engine::AssetQueue queue(engine::AssetQueue::Mode::Slices);
        art.queueRest(queue);
        queue.finish();
        ASSERT_TRUE(rounded->ready());
        ASSERT_TRUE(shadow->ready());

        const int w = game_scene::artPixels(c.size.x, c.scale);
        const int h = game_scene::artPixels(c.size.y, c.scale);
        const int r = std::min({game_scene::artPixels(c.radius, c.scale), w / 2, h / 2});
        const int b = game_scene::artPixels(c.blur, c.scale);
        const assets::RgbaImage wholeRect = assets::makeRoundedRect(w, h, static_cast<float>(r));
        const assets::RgbaImage wholeShadow =
            assets::makeShadow(w, h, static_cast<float>(r), static_cast<float>(b));

        const engine::Picture& rect = *rounded->picture();
        EXPECT_EQ(rect.width(), wholeRect.width);
        EXPECT_EQ(rect.height(), wholeRect.height);
        EXPECT_LE(largestDifference(rect.expanded(), wholeRect.pixels), 1);
        const engine::Picture& shade = *shadow->picture();
        EXPECT_EQ(shade.width(), wholeShadow.width);
        EXPECT_EQ(shade.height(), wholeShadow.height);
        EXPECT_LE(largestDifference(shade.expanded(), wholeShadow.pixels), 1);
        if (w > 200 && h > 200) {
            EXPECT_LT(rect.pixels().size() * 10, wholeRect.pixels.size());
            EXPECT_LT(shade.pixels().size() * 4, wholeShadow.pixels.size());
        }
    }
}

TEST(SceneArt, StretchedPicturesWithTheSameCornersShareTheirStoredPixels) {
    SceneArt art(ArtDetail::Full, 0.5f);
    // Two panels of one corner and blur, and pills of one height, each in its own size.
    const auto tall = art.roundedRect({900.0f, 1540.0f}, 48.0f);
    const auto wide = art.roundedRect({840.0f, 980.0f}, 48.0f);
    const auto rounder = art.roundedRect({840.0f, 980.0f}, 44.0f);
    const auto tallShadow = art.shadow({900.0f, 1540.0f}, 48.0f, 36.0f);
    const auto wideShadow = art.shadow({840.0f, 980.0f}, 48.0f, 36.0f);
    const auto softer = art.shadow({840.0f, 980.0f}, 48.0f, 28.0f);
    const auto longPill = art.roundedRect({620.0f, 112.0f}, 56.0f);
    const auto shortPill = art.roundedRect({360.0f, 112.0f}, 56.0f);
    engine::AssetQueue queue(engine::AssetQueue::Mode::Slices);
    art.queueRest(queue);
    queue.finish();
    auto stored = [](const engine::LazyPicturePtr& lazy) {
        EXPECT_TRUE(lazy->ready());
        return lazy->ready() ? lazy->picture()->pixels().data() : nullptr;
    };
    EXPECT_EQ(stored(tall), stored(wide));
    EXPECT_EQ(stored(tallShadow), stored(wideShadow));
    EXPECT_EQ(stored(longPill), stored(shortPill));
    EXPECT_NE(stored(rounder), stored(wide));
    EXPECT_NE(stored(softer), stored(wideShadow));
    // Each still is its own size.
    EXPECT_EQ(tall->picture()->height(), game_scene::artPixels(1540.0f, 0.5f));
    EXPECT_EQ(wide->picture()->height(), game_scene::artPixels(980.0f, 0.5f));
}

TEST(SceneArt, FirstPicturesPreparedOnAWorkerBecomeTheArtAndAnotherResolutionIsMadeAfresh) {
    {
        engine::AssetQueue queue(engine::AssetQueue::Mode::Worker);
        game_scene::prepareSceneArt(queue, 0.3f);
        queue.finish();
    }
    SceneArt& prepared = game_scene::sceneArt(ArtDetail::Full, 0.3f);
    EXPECT_FLOAT_EQ(prepared.pixelsPerUnit(), 0.3f);
    EXPECT_EQ(prepared.balls().size(), static_cast<std::size_t>(assets::kBallColorCount));
    ASSERT_NE(prepared.background(), nullptr);
    const engine::PicturePtr ball = prepared.balls().front();

    // Nothing registered yet: asked for at another resolution, the art is made for it.
    SceneArt& remade = game_scene::sceneArt(ArtDetail::Full, 0.6f);
    EXPECT_FLOAT_EQ(remade.pixelsPerUnit(), 0.6f);
    EXPECT_GT(remade.balls().front()->width(), ball->width());

    // Once pictures are registered the art stays; a sharper output goes through setPixelsPerUnit.
    remade.disc();
    EXPECT_EQ(&game_scene::sceneArt(ArtDetail::Full, 0.3f), &remade);
    EXPECT_FLOAT_EQ(game_scene::sceneArt(ArtDetail::Full, 0.3f).pixelsPerUnit(), 0.6f);
}

std::vector<std::int16_t> samplesOf(const engine::AudioClipPtr& clip) {
    return {clip->samples().begin(), clip->samples().end()};
}

// What one start of the game gets: every effect and both music tracks.
std::vector<engine::AudioClipPtr> soundsOf(const SceneArt& art) {
    engine::AssetQueue queue(engine::AssetQueue::Mode::Slices);
    std::vector<engine::AudioClipPtr> sounds;
    art.requestEffects(queue, [&sounds](const SceneArt::Effects& effects) {
        for (const auto* set : {&effects.colors, &effects.ui, &effects.feedback}) {
            sounds.insert(sounds.end(), set->begin(), set->end());
        }
    });
    std::vector<engine::AudioClipPtr> music(2);
    art.requestMusic(queue, [&music](int track, const engine::AudioClipPtr& clip) {
        music.at(static_cast<std::size_t>(track)) = clip;
    });
    queue.finish();
    sounds.insert(sounds.end(), music.begin(), music.end());
    return sounds;
}

TEST(SceneArt, FinishedSoundsAreKeptForTheNextStartWhichReadsThemBack) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("cb_sound_cache_" + std::to_string(getpid()));
    fs::remove_all(dir);
    const engine::ClipCache cache(dir / "colorballs", assets::soundVersion());

    SceneArt first(ArtDetail::Full, 0.1f);
    first.setSoundCache(cache);
    const auto made = soundsOf(first);
    ASSERT_EQ(made.size(), 16u);
    for (const auto& clip : made) {
        ASSERT_TRUE(clip);
        EXPECT_TRUE(fs::exists(cache.fileFor(clip->name()))) << clip->name();
    }

    // Before the next start the menu's track is cut short (a crash while it was copied by
    // hand, say) and the game's track is replaced by another stored clip: the first is made
    // again and kept, the second is read as stored.
    const auto menuTrack = samplesOf(made[15]);
    {
        // Cut short in a copy renamed over it: the clip mapped from the file stays whole.
        const fs::path cut = dir / "cut";
        fs::copy_file(cache.fileFor("bgm_menu"), cut);
        fs::resize_file(cut, 1000);
        fs::rename(cut, cache.fileFor("bgm_menu"));
    }
    ASSERT_TRUE(cache.store(engine::AudioClip("bgm_game", 1, {5, 5, 5})));
    SceneArt second(ArtDetail::Full, 0.1f);
    second.setSoundCache(cache);
    const auto again = soundsOf(second);
    ASSERT_EQ(again.size(), made.size());
    for (std::size_t i = 0; i + 2 < made.size(); ++i) {
        EXPECT_EQ(again[i]->name(), made[i]->name());
        EXPECT_EQ(samplesOf(again[i]), samplesOf(made[i])) << made[i]->name();
    }
    EXPECT_EQ(samplesOf(again[14]), (std::vector<std::int16_t>{5, 5, 5}));
    EXPECT_EQ(samplesOf(again[15]), menuTrack);
    const auto repaired = cache.load("bgm_menu");
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(samplesOf(repaired), menuTrack);
    fs::remove_all(dir);
}

}  // namespace
