#include "app/program.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/data_lock.hpp"
#include "app/game_session.hpp"
#include "app/help_text.hpp"
#include "app/log_level.hpp"
#include "app/preferences.hpp"
#include "app/window_size_file.hpp"
#include "assets/app_icon.hpp"
#include "common/app_id.hpp"
#include "common/texts.hpp"
#include "engine/asset_queue.hpp"
#include "engine/log.hpp"
#include "engine/net/curl_http_client.hpp"
#include "engine/prefs/data_dir.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/input_script.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/scripted_input.hpp"
#include "engine/sdl/sdl_context.hpp"
#include "engine/sdl/window_loop.hpp"
#include "services/online_score_store.hpp"

namespace app {
namespace {

namespace sdl = engine::sdl;

WindowSize windowSizeFor(const Options& options) {
    return options.windowSize.value_or(
        WindowSize{sdl::DesktopWindow::kDefaultWidth, sdl::DesktopWindow::kDefaultHeight});
}

using DataDir = std::optional<std::filesystem::path>;

// The desktop's game: its advertisements, the preference store in the data directory, and the
// pictures and sounds made on the worker thread of `assets`, so no frame waits for them, the
// sounds kept in the cache directory for the next start.
Game startDesktopGame(const Options& options, const DataDir& dataDir, const ProgramParts& parts,
                      const sdl::CanvasView& view, std::unique_ptr<engine::AssetQueue> assets) {
    chooseAds(options.ads);
    if (dataDir) {
        openPreferences(*dataDir);
    } else {
        engine::logError("no home directory for the game's data; preferences are kept in memory");
    }
    Game game = startGame(options.seed, parts, view, std::move(assets),
                          engine::defaultCacheDir("colorballs"));
    // The online rankings, when a score service is configured; its answers come to the main
    // thread through the runtime's queue.
    OnlineScoreStore::Install(
        OnlineScoreStore::ChooseUrl(options.scoresUrl, COLORBALLS_SCORES_URL),
        std::make_unique<engine::net::CurlHttpClient>(game.runtime->mainQueue()));
    return game;
}

// The launcher icon's picture, at a size window systems show without scaling much, made on the
// worker of `queue` and handed to the window when delivered. The window outlives the queue (the
// game that owns the queue goes first), so the job never finds it gone.
void queueWindowIcon(engine::AssetQueue& queue, sdl::DesktopWindow& window) {
    constexpr int kIconSize = 64;
    queue.submit(engine::assetJob([] { return assets::makeAppIcon(kIconSize); },
                                  [&window](const assets::RgbaImage& icon) {
                                      window.setIcon(icon.pixels.data(), icon.width, icon.height);
                                  }));
}

int runWindow(const Options& options, const DataDir& dataDir, const ProgramParts& parts) {
    // --window-size first, then the size the window had when it was last closed.
    const std::optional<std::filesystem::path> sizeFile = windowSizeFile(options.dataDir);
    std::optional<WindowSize> remembered;
    if (!options.windowSize && sizeFile) {
        remembered = readWindowSize(*sizeFile);
    }
    const WindowSize size = remembered.value_or(windowSizeFor(options));
    // The first pictures are made on the worker while SDL starts and the window opens.
    auto assets = std::make_unique<engine::AssetQueue>(engine::AssetQueue::Mode::Worker);
    prepareArt(*assets, parts, size.width, size.height);
    sdl::SdlContext context(SDL_INIT_VIDEO | SDL_INIT_EVENTS, app_id::kApplicationId);
    if (!context.ok()) {
        return kExitFailure;
    }
    auto window = sdl::DesktopWindow::open(texts::get(TextKey::GameTitle), size.width, size.height);
    if (!window) {
        return kExitFailure;
    }
    // Delivered with the first pictures, before the first frame.
    queueWindowIcon(*assets, *window);
    Game game = startDesktopGame(options, dataDir, parts, window->view(), std::move(assets));
    sdl::SceneRenderer renderer(window->renderer(), openText(window->renderer()));
    awaitFirstScreen(game);
    sdl::runWindowLoop(*game.runtime, *window, renderer, *game.application,
                       artRescaler(*game.runtime, parts));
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
    Game game =
        startDesktopGame(options, dataDir, parts, target->view(),
                         std::make_unique<engine::AssetQueue>(engine::AssetQueue::Mode::Worker));
    sdl::SceneRenderer renderer(target->renderer(), openText(target->renderer()));
    awaitFirstScreen(game);

    sdl::OffscreenRunOptions run;
    run.frames = *options.frames;
    run.screenshotPath = options.screenshot;
    run.dumpPath = options.dump;
    run.script = script ? &*script : nullptr;
    // Offscreen frames do not run ahead of the score service's answers.
    run.awaitOutside = [queue = game.runtime->mainQueue()] {
        if (const OnlineScoreStore* store = OnlineScoreStore::Active()) {
            store->AwaitAnswer(*queue);
        }
    };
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
    // The system's language, until the scene finds one chosen in the settings.
    texts::setCurrent(texts::languageOfEnvironment([](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }));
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
        std::fputs(usageText(program, localeLanguage()).c_str(), stdout);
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
