#include "app/game_session.hpp"

#include <chrono>

#include "engine/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/random.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/canvas_view.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/mixer_audio_device.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/sdl/text_renderer.hpp"
#include "flow/game_recorder.hpp"
#include "scene/game_scene.hpp"
#include "services/advertising_package.hpp"
#include "services/house_ad_network.hpp"
#include "services/online_score_store.hpp"
#include "services/score_store.hpp"
#include "services/video_ad_sdk.hpp"

namespace app {
namespace {

namespace sdl = engine::sdl;

std::unique_ptr<engine::AudioDevice> openMixer() {
    sdl::MixerAudioDevice::Options options;
#ifdef __EMSCRIPTEN__
    // The browser mixes on its own thread anyway: short buffers for everything. Its output is
    // never closed and opened again: a closed one's audio callback can still run and then fails
    // inside the page (a buffer of the wrong length, a call through a freed callback).
    options.musicFrames = options.effectFrames;
    options.stayOpen = true;
#endif
    if (auto device = sdl::MixerAudioDevice::open(options)) {
        return device;
    }
    engine::logWarning("playing without sound: no audio device could be opened");
    return std::make_unique<engine::HeadlessAudioDevice>();
}

std::unique_ptr<engine::AudioDevice> openAudio() {
#ifdef __EMSCRIPTEN__
    // The page opens its sound output at the player's first tap or key (see
    // openPageSound), when the browser lets it sound: making it costs a long moment, which the
    // start of the page does without.
    return std::make_unique<engine::DeferredAudioDevice>(openMixer);
#else
    return openMixer();
#endif
}

}  // namespace

void chooseAds(AdsSource source) {
    const bool house = source == AdsSource::House;
    AdvertisingPackage::Select(house ? std::make_unique<HouseAdNetwork>() : nullptr);
    VideoAdSdk::SetSupported(house);
}

std::unique_ptr<sdl::TextRenderer> openText(SDL_Renderer* renderer) {
    auto font = sdl::findKoreanFont();
    if (!font) {
        return nullptr;
    }
    return sdl::TextRenderer::create(renderer, *font);
}

void prepareArt(engine::AssetQueue& assets, const ProgramParts& parts, int width, int height) {
    if (parts.buildScene || width <= 0 || height <= 0) {
        return;
    }
    // No window exists yet, so a temporary view works out the pixels per canvas unit from the
    // expected size alone.
    sdl::CanvasView view(sdl::CanvasView::kCanvasWidth,
                         sdl::CanvasView::canvasHeightFor(width, height));
    view.setOutput(width, height, width, height);
    game_scene::prepareSceneArt(assets, view.scale());
}

Game startGame(std::optional<std::uint64_t> seed, const ProgramParts& parts,
               const sdl::CanvasView& view, std::unique_ptr<engine::AssetQueue> assets,
               std::optional<std::filesystem::path> soundCache) {
    engine::Random::seed(seed.value_or(
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())));
    auto application = std::make_unique<sdl::SdlApplication>();
    Game game;
    game.application = application.get();
    engine::Runtime::Options runtimeOptions;
    runtimeOptions.aspect = view.canvasWidth() / view.canvasHeight();
    runtimeOptions.assets = std::move(assets);
    runtimeOptions.audio = openAudio();
    runtimeOptions.application = std::move(application);
    game.runtime = std::make_unique<engine::Runtime>(std::move(runtimeOptions));
    if (parts.buildScene) {
        parts.buildScene(game.runtime->scene());
    } else {
        // The first pictures may still be in the making (prepareArt); the scene needs them now.
        game.runtime->assets().finish();
        game_scene::GameSceneOptions scene;
        scene.pixelsPerUnit = view.scale();
        scene.soundCache = std::move(soundCache);
        // Queued, so that a worker makes them while the fonts open (awaitFirstScreen), or the
        // page in slices before its first frame.
        scene.queueFirstScreen = true;
        game.firstScreenJobs = game_scene::buildGameScene(game.runtime->scene(), scene);
    }
    game.runtime->load();
    return game;
}

void awaitFirstScreen(Game& game) {
    game.runtime->assets().finishFirst(game.firstScreenJobs);
}

std::function<void(float)> artRescaler(engine::Runtime& runtime, const ProgramParts& parts) {
    if (parts.buildScene) {
        // Calling an empty std::function throws, so the receiver has to test it first.
        return {};
    }
    // Holds the runtime by reference: the function must not be called once the runtime is
    // destroyed.
    return [&runtime](float scale) {
        game_scene::sceneArt(game_scene::ArtDetail::Full)
            .setPixelsPerUnit(scale, &runtime.assets());
    };
}

void openPageSound(Game& game) {
    if (auto* deferred = dynamic_cast<engine::DeferredAudioDevice*>(&game.runtime->audio())) {
        deferred->open();
    }
}

void quitGame(Game& game) {
    game.runtime->shutdown();
    // Requests still under way are dropped; what waits to be sent is in the store already.
    OnlineScoreStore::Uninstall();
    savePreferences();
    // The records of the last games are on disk before the process ends.
    GameRecorder::Instance().awaitWrites();
}

void savePreferences() {
    if (!engine::prefs().save()) {
        engine::logWarning("some preferences could not be saved");
    }
    // Ranking rows a full disk kept back share the file, and its last chance.
    if (!ScoreStore::Current().SavePending()) {
        engine::logWarning("some ranking rows could not be saved");
    }
}

}  // namespace app
