#include "app/program.hpp"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/data_lock.hpp"
#include "app/log_level.hpp"
#include "app/preferences.hpp"
#include "app/window_size_file.hpp"
#include "common/app_id.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/font_lookup.hpp"
#include "engine/sdl/input_script.hpp"
#include "engine/sdl/mixer_audio_device.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/scripted_input.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/sdl/sdl_context.hpp"
#include "engine/sdl/window_loop.hpp"
#include "scene/assets/app_icon.hpp"
#include "scene/game_scene.hpp"
#include "services/advertising_package.hpp"
#include "services/house_ad_network.hpp"
#include "services/video_ad_sdk.hpp"

namespace app {
namespace {

namespace sdl = engine::sdl;

std::unique_ptr<engine::AudioDevice> openAudio() {
    if (auto mixer = sdl::MixerAudio::open()) {
        return std::make_unique<sdl::MixerAudioDevice>(std::move(mixer));
    }
    engine::logWarning("playing without sound: no audio device could be opened");
    return std::make_unique<engine::HeadlessAudioDevice>();
}

std::unique_ptr<sdl::TextRenderer> openText(SDL_Renderer* renderer) {
    auto font = sdl::findKoreanFont();
    if (!font) {
        return nullptr;
    }
    return sdl::TextRenderer::create(renderer, *font);
}

WindowSize windowSizeFor(const Options& options) {
    return options.windowSize.value_or(
        WindowSize{sdl::DesktopWindow::kDefaultWidth, sdl::DesktopWindow::kDefaultHeight});
}

std::uint64_t seedFor(const Options& options) {
    if (options.seed) {
        return *options.seed;
    }
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The game's world for one run: the engine runtime with the desktop's services, the stored
// preferences, and the start scene, loaded.
using DataDir = std::optional<std::filesystem::path>;

struct Game {
    sdl::SdlApplication* application = nullptr;
    std::unique_ptr<engine::Runtime> runtime;
};

// House advertisements for the package and the direct video SDK, or none at all.
void chooseAds(AdsSource source) {
    const bool house = source == AdsSource::House;
    AdvertisingPackage::Select(house ? std::make_unique<HouseAdNetwork>() : nullptr);
    VideoAdSdk::SetSupported(house);
}

Game startGame(const Options& options, const DataDir& dataDir, const ProgramParts& parts,
               const sdl::CanvasView& view) {
    engine::Random::seed(seedFor(options));
    chooseAds(options.ads);
    if (dataDir) {
        openPreferences(*dataDir);
    } else {
        engine::logError("no home directory for the game's data; preferences are kept in memory");
    }
    auto application = std::make_unique<sdl::SdlApplication>();
    Game game;
    game.application = application.get();
    engine::Runtime::Options runtimeOptions;
    runtimeOptions.aspect = view.canvasWidth() / view.canvasHeight();
    // Pictures and sounds are made on a worker thread, so no frame waits for them.
    runtimeOptions.assets = std::make_unique<engine::AssetQueue>(engine::AssetQueue::Mode::Worker);
    runtimeOptions.audio = openAudio();
    runtimeOptions.application = std::move(application);
    game.runtime = std::make_unique<engine::Runtime>(std::move(runtimeOptions));
    if (parts.buildScene) {
        parts.buildScene(game.runtime->scene());
    } else {
        game_scene::GameSceneOptions scene;
        scene.pixelsPerUnit = view.scale();
        game_scene::buildGameScene(game.runtime->scene(), scene);
    }
    game.runtime->load();
    return game;
}

// The quit path, the same for every way of quitting.
void quitGame(Game& game) {
    game.runtime->shutdown();
    savePreferences();
}

// The launcher icon's picture, at a size window systems show without scaling much.
void setWindowIcon(sdl::DesktopWindow& window) {
    constexpr int kIconSize = 64;
    const assets::RgbaImage icon = assets::makeAppIcon(kIconSize);
    window.setIcon(icon.pixels.data(), icon.width, icon.height);
}

int runWindow(const Options& options, const DataDir& dataDir, const ProgramParts& parts) {
    sdl::SdlContext context(SDL_INIT_VIDEO | SDL_INIT_EVENTS, app_id::kApplicationId);
    if (!context.ok()) {
        return kExitFailure;
    }
    // --window-size first, then the size the window had when it was last closed.
    const std::optional<std::filesystem::path> sizeFile = windowSizeFile(options.dataDir);
    std::optional<WindowSize> remembered;
    if (!options.windowSize && sizeFile) {
        remembered = readWindowSize(*sizeFile);
    }
    const WindowSize size = remembered.value_or(windowSizeFor(options));
    auto window = sdl::DesktopWindow::open("컬러볼", size.width, size.height);
    if (!window) {
        return kExitFailure;
    }
    setWindowIcon(*window);
    Game game = startGame(options, dataDir, parts, window->view());
    sdl::SceneRenderer renderer(window->renderer(), openText(window->renderer()));
    engine::Runtime& runtime = *game.runtime;
    // A larger window gets sharper art (made on the worker, shown when ready).
    const auto rescaleArt = [&runtime, custom = static_cast<bool>(parts.buildScene)](float scale) {
        if (!custom) {
            game_scene::sceneArt(game_scene::ArtDetail::Full)
                .setPixelsPerUnit(scale, &runtime.assets());
        }
    };
    sdl::runWindowLoop(runtime, *window, renderer, *game.application, rescaleArt);
    quitGame(game);
    if (sizeFile) {
        const sdl::DesktopWindow::Size last = window->windowedSize();
        writeWindowSize(*sizeFile, {last.width, last.height});
    }
    return kExitOk;
}

// The input script of --input, or none; false (with the problems on standard error) when it
// cannot be read or is malformed.
bool loadScript(const Options& options, std::optional<sdl::ScriptedInput>& script) {
    if (!options.input) {
        return true;
    }
    sdl::InputScript parsed = sdl::loadInputScript(*options.input);
    if (!parsed.ok()) {
        for (const std::string& error : parsed.errors) {
            std::fprintf(stderr, "colorballs: %s: %s\n", options.input->c_str(), error.c_str());
        }
        return false;
    }
    script.emplace(std::move(parsed.events));
    return true;
}

int runFrames(const Options& options, const DataDir& dataDir,
              std::optional<sdl::ScriptedInput>& script, const ProgramParts& parts) {
    sdl::SdlContext context(0);
    if (!context.ok()) {
        return kExitFailure;
    }
    const WindowSize size = windowSizeFor(options);
    auto target = sdl::OffscreenTarget::create(size.width, size.height);
    if (!target) {
        return kExitFailure;
    }
    Game game = startGame(options, dataDir, parts, target->view());
    sdl::SceneRenderer renderer(target->renderer(), openText(target->renderer()));

    sdl::OffscreenRunOptions run;
    run.frames = *options.frames;
    run.screenshotPath = options.screenshot;
    run.dumpPath = options.dump;
    run.script = script ? &*script : nullptr;
    const sdl::OffscreenRunResult result = sdl::runOffscreen(*game.runtime, *target, renderer, run);
    quitGame(game);

    if (script && !script->errors().empty()) {
        for (const std::string& error : script->errors()) {
            std::fprintf(stderr, "colorballs: %s: %s\n", options.input->c_str(), error.c_str());
        }
        return kExitFailure;
    }
    return result.ok ? kExitOk : kExitFailure;
}

}  // namespace

int runProgram(const Options& options, const ProgramParts& parts) {
    sdl::installQuitSignalHandlers();
    // A malformed script stops the run before anything else is touched.
    std::optional<sdl::ScriptedInput> script;
    if (!loadScript(options, script)) {
        return kExitUsage;
    }
    const DataDir dataDir = resolveDataDir(options.dataDir);
    // Held until the quit path has saved the store.
    DataLock lock;
    if (dataDir) {
        lock = lockDataDir(*dataDir, !options.frames);
        if (lock.refused) {
            return kExitAlreadyRunning;
        }
    }
    return options.frames ? runFrames(options, dataDir, script, parts)
                          : runWindow(options, dataDir, parts);
}

int programMain(int argc, const char* const* argv) {
    const ParsedOptions parsed = parseCommandLine(argc, argv);
    const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "colorballs";
    if (!parsed.ok()) {
        std::fprintf(stderr, "colorballs: %s\nTry '%s --help' for the options.\n",
                     parsed.error.c_str(), program);
        return kExitUsage;
    }
    if (parsed.options.help) {
        std::fputs(usageText(program).c_str(), stdout);
        return kExitOk;
    }
    if (parsed.options.version) {
        std::printf("%s\n", versionText().c_str());
        return kExitOk;
    }
    const LogChoice log = chooseLogLevel(parsed.options.verbose, std::getenv(kLogVariable));
    engine::setLogThreshold(log.level);
    if (!log.problem.empty()) {
        engine::logWarning(log.problem);
    }
    return runProgram(parsed.options);
}

}  // namespace app
