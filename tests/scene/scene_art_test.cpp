// The scene's art is made lazily: the menu's pictures before the first frame, the rest on the
// runtime's asset queue, and whatever is asked for while the game runs on that queue too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/pcm.hpp"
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
    engine::HeadlessRunner run;
    game_scene::buildGameScene(run.scene(), {ArtDetail::Quick});
    const engine::GameObject* menu = run.scene().find(paths::kMenu);
    const engine::GameObject* canvas = run.scene().find(paths::kCanvas);
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(awaiting(*menu), 0);
    EXPECT_GT(menu->getComponentsInChildren<engine::Image>().size(), 10u);

    run.runtime().assets().finish();
    EXPECT_EQ(awaiting(*canvas), 0);
    EXPECT_EQ(game_scene::sceneArt(ArtDetail::Quick).pending(), 0);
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
    fs::resize_file(cache.fileFor("bgm_menu"), 1000);
    ASSERT_TRUE(cache.store(engine::AudioClip("bgm_game", 1, {5, 5, 5})));
    SceneArt second(ArtDetail::Full, 0.1f);
    second.setSoundCache(cache);
    const auto again = soundsOf(second);
    ASSERT_EQ(again.size(), made.size());
    for (std::size_t i = 0; i + 2 < made.size(); ++i) {
        EXPECT_EQ(again[i]->name(), made[i]->name());
        EXPECT_EQ(again[i]->samples(), made[i]->samples()) << made[i]->name();
    }
    EXPECT_EQ(again[14]->samples(), (std::vector<std::int16_t>{5, 5, 5}));
    EXPECT_EQ(again[15]->samples(), made[15]->samples());
    const auto repaired = cache.load("bgm_menu");
    ASSERT_NE(repaired, nullptr);
    EXPECT_EQ(repaired->samples(), made[15]->samples());
    fs::remove_all(dir);
}

}  // namespace
