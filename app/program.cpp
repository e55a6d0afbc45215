#include "app/program.hpp"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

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
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/input_script.hpp"
#include "engine/sdl/offscreen_run.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/scripted_input.hpp"
#include "engine/sdl/sdl_context.hpp"
#include "engine/sdl/window_loop.hpp"
#include "flow/game_recorder.hpp"
#include "persistence/guarded_prefs.hpp"
#include "records/record.hpp"
#include "records/verifier.hpp"
#include "scene/record_replay.hpp"
#include "scene/script_targets.hpp"
#include "services/online_score_store.hpp"
#include "ui/how_to_play.hpp"

namespace app {
namespace {

namespace sdl = engine::sdl;

WindowSize windowSizeFor(const Options& options) {
    return options.windowSize.value_or(
        WindowSize{sdl::DesktopWindow::kDefaultWidth, sdl::DesktopWindow::kDefaultHeight});
}

using DataDir = std::optional<std::filesystem::path>;

// The record --replay plays back, read before anything else starts.
std::optional<records::Record>& replayRecord() {
    static std::optional<records::Record> record;
    return record;
}

// Reads a record file, at most one byte more than a record may hold.
std::vector<std::uint8_t> readRecordFile(const std::string& path, bool& readable) {
    std::ifstream in(path, std::ios::binary);
    readable = static_cast<bool>(in);
    std::vector<std::uint8_t> bytes(records::kMaxRecordBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

// The desktop's game: its advertisements, the preference store in the data directory, and the
// pictures and sounds made on the worker thread of `assets`, so no frame waits for them, the
// sounds kept in the cache directory for the next start.
Game startDesktopGame(const Options& options, const DataDir& dataDir, const ProgramParts& parts,
                      const sdl::CanvasView& view, std::unique_ptr<engine::AssetQueue> assets) {
    chooseAds(options.ads);
    if (replayRecord()) {
        // A replay touches none of the player's data: its store lives in memory, and the first
        // start's guide stays shut.
        engine::installPrefs(std::make_unique<engine::MemoryPrefStore>());
        GuardedPrefs::SetInt(FirstStartGuide::kShownKey, 1);
    } else if (dataDir) {
        openPreferences(*dataDir);
    } else {
        engine::logError("no home directory for the game's data; preferences are kept in memory");
    }
    if (options.recordTo) {
        GameRecorder::Instance().keepFinishedIn(std::filesystem::path(*options.recordTo));
    }
    Game game = startGame(options.seed, parts, view, std::move(assets),
                          engine::defaultCacheDir("colorballs"));
    if (replayRecord()) {
        game.runtime->scene().createRoot("Replay").addComponent<RecordReplay>(*replayRecord());
    } else {
        // The online rankings, when a score service is configured; its answers come to the main
        // thread through the runtime's queue. A replay ranks nothing. Without a service there is
        // no HTTP client at all: setting up libcurl (and OpenSSL under it) costs memory.
        const std::string url =
            OnlineScoreStore::ChooseUrl(options.scoresUrl, COLORBALLS_SCORES_URL);
        OnlineScoreStore::Install(
            url, OnlineScoreStore::UsableUrl(url).empty()
                     ? nullptr
                     : std::make_unique<engine::net::CurlHttpClient>(game.runtime->mainQueue()));
    }
    return game;
}

// --verify: reads at most one byte more than a record may hold, so a huge file is refused
// without being read whole.
int verifyRecordFile(const std::string& path) {
    bool readable = false;
    const std::vector<std::uint8_t> bytes = readRecordFile(path, readable);
    if (!readable) {
        std::fprintf(stderr, "colorballs: %s: cannot be read\n", path.c_str());
        return records::exitStatus(records::Verdict::damaged);
    }
    const records::Verification v = records::verify(bytes);
    if (v.verdict == records::Verdict::damaged) {
        std::fprintf(stderr, "colorballs: %s: %s\n", path.c_str(), v.message.c_str());
    } else {
        std::printf("%s: %s: score %d (recorded %d), mode %d, %lld frames, game %016llx\n",
                    path.c_str(), v.verdict == records::Verdict::ok ? "ok" : "mismatch", v.score,
                    v.recordedScore, v.mode, static_cast<long long>(v.frames),
                    static_cast<unsigned long long>(v.gameId));
        if (v.verdict != records::Verdict::ok) {
            std::printf("%s\n", v.message.c_str());
        } else if (!v.laterSeedsFollow) {
            // A record of an earlier build, which picked these seeds itself.
            std::printf(
                "its later boards are not drawn from the seeds that follow from its first: "
                "a score service refuses it\n");
        }
    }
    return records::exitStatus(v.verdict);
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
    if (script) {
        script->setTargetResolver([&scene = game.runtime->scene()](std::string_view target) {
            return game_scene::scriptTarget(scene, target);
        });
    }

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
    texts::setCurrent(environmentLanguage());
    // A malformed script stops the run before anything else is touched.
    std::optional<sdl::ScriptedInput> script;
    if (!loadScript(options, script)) {
        return kExitUsage;
    }
    if (options.replay) {
        bool readable = false;
        const records::Decoded decoded = records::decode(readRecordFile(*options.replay, readable));
        if (!decoded.record) {
            std::fprintf(stderr, "colorballs: %s: %s\n", options.replay->c_str(),
                         readable ? decoded.error.c_str() : "cannot be read");
            return kExitUsage;
        }
        replayRecord() = decoded.record;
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
        std::fputs(usageText(program, environmentLanguage()).c_str(), stdout);
        return kExitOk;
    }
    if (parsed.options.version) {
        std::printf("%s\n", versionText().c_str());
        return kExitOk;
    }
    if (parsed.options.verify) {
        return verifyRecordFile(*parsed.options.verify);
    }
    const LogChoice log = chooseLogLevel(parsed.options.verbose, std::getenv(kLogVariable));
    engine::setLogThreshold(log.level);
    if (!log.problem.empty()) {
        engine::logWarning(log.problem);
    }
    return runProgram(parsed.options);
}

}  // namespace app
