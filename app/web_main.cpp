// The game in a web page. The page starts it with arguments from its address:
//   --seed N                the random seed (repeatable runs)
//   --scores-url URL        the score service for online rankings
//   --window-size WxH       the shape the canvas is laid out in (else the page's viewport's)
//   --input FILE --frames N an input script replayed from the first frame, as on the desktop
//   --frames N --dump PAGE  after frame N the scene dump is handed to the page
//   --ads house|none        the game's own advertisements (the default) or none
// There is no offscreen run: the game keeps playing in the page after a report.
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "app/game_session.hpp"
#include "app/options.hpp"
#include "common/texts.hpp"
#include "engine/log.hpp"
#include "engine/picture_cache.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/canvas_view.hpp"
#include "engine/sdl/desktop_window.hpp"
#include "engine/sdl/input_script.hpp"
#include "engine/sdl/scene_dump.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/scripted_input.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/sdl/sdl_context.hpp"
#include "engine/sdl/window_frames.hpp"
#include "engine/web/browser_loop.hpp"
#include "engine/web/browser_storage.hpp"
#include "engine/web/fetch_http_client.hpp"
#include "engine/web/page.hpp"
#include "engine/web/page_files.hpp"
#include "flow/game_recorder.hpp"
#include "persistence/codec.hpp"
#include "records/record.hpp"
#include "scene/art.hpp"
#include "scene/script_targets.hpp"
#include "services/local_score_store.hpp"
#include "services/online_score_store.hpp"
#include "services/score_store.hpp"

namespace {

namespace sdl = engine::sdl;
namespace web = engine::web;

// Everything a page run keeps until the page goes. The loop calls back into it.
struct PageGame {
    std::unique_ptr<sdl::SdlContext> context;
    std::unique_ptr<sdl::DesktopWindow> window;
    app::Game game;
    std::unique_ptr<sdl::SceneRenderer> renderer;
    std::unique_ptr<sdl::WindowFrames> frames;
    // The asset queue from the start until the game takes it (the first pictures are made on
    // it meanwhile).
    std::unique_ptr<engine::AssetQueue> assets;
    std::optional<sdl::ScriptedInput> script;
    bool quit = false;
};

std::unique_ptr<PageGame> page;

// The page's language ("ko-KR", "en-US"), or null when the browser tells none.
EM_JS(char*, colorballs_page_language, (), {
    try {
        const language = navigator.language;
        return language ? allocateUTF8(language) : 0;
    } catch (e) {
        return 0;
    }
});

// The browser's language: Korean for Korean, English for any other; Korean when none is told.
texts::Language pageLanguage() {
    char* told = colorballs_page_language();
    if (told == nullptr) {
        return texts::Language::Korean;
    }
    const std::optional<texts::Language> language = texts::languageOfLocale(told);
    std::free(told);
    return language.value_or(texts::Language::Korean);
}

void reportScene(std::int64_t frame) {
    // The record of the last game that ended, so that a test can verify it elsewhere.
    if (const GameRecorder& recorder = GameRecorder::Instance(); recorder.finished()) {
        web::reportToPage("record", persistence::base64Encode(records::encode(recorder.record())));
    }
    web::reportToPage("dump", sdl::sceneDumpJson(page->game.runtime->scene(), frame));
    if (page->script) {
        for (const std::string& error : page->script->errors()) {
            web::reportToPage("error", error);
        }
    }
}

void quitPage() {
    if (page->quit) {
        return;
    }
    page->quit = true;
    app::quitGame(page->game);
    web::persistPageFiles();
    web::tellPage("quit");
}

// The rankings kept across visits, as the desktop keeps them in its data directory: a database
// file in the page's kept folder, stored back to IndexedDB every few seconds and when the page
// is hidden or left (a write is in memory at once; no frame waits for the storing).
constexpr double kPersistEveryMs = 3000.0;

void keepRankings() {
    if (const auto folder = web::pageFilesFolder()) {
        // The score table opens an existing file only (the desktop's preference store makes
        // it); an empty file is an empty database.
        const std::filesystem::path file = *folder / "rankings.db";
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
            std::ofstream{file};
        }
        ScoreStore::Select(LocalScoreStore::OpenFile(file));
        emscripten_set_interval([](void*) { web::persistPageFiles(); }, kPersistEveryMs, nullptr);
    }
}

// The options the page started with, for the parts of the start that follow.
app::Options startOptions;

void keepMadePictures();

// The page's frame loop, once the first screen's pictures are made.
void startLoop() {
    const app::Options& options = startOptions;
    web::BrowserLoopOptions loop;
    loop.script = page->script ? &*page->script : nullptr;
    if (options.dump && options.frames) {
        loop.reportFrame = *options.frames;
        loop.report = reportScene;
    }
    // Hidden is not quitting: what is stored is written out, nothing else changes.
    loop.hidden = [] {
        app::savePreferences();
        web::persistPageFiles();
    };
    loop.quit = quitPage;
    // The rankings are first needed after a game: their database opens once the menu shows.
    loop.afterFirstFrame = [] {
        keepMadePictures();
        keepRankings();
        // Online rankings through the browser's fetch, when a score service is given or stored
        // (over the rankings kept here).
        OnlineScoreStore::Install(
            OnlineScoreStore::ChooseUrl(startOptions.scoresUrl, COLORBALLS_SCORES_URL),
            std::make_unique<engine::web::FetchHttpClient>(page->game.runtime->mainQueue()));
    };
    loop.gesture = [] { app::openPageSound(page->game); };
    loop.resize = [](int width, int height) { page->window->resizeOutput(width, height); };
    web::runBrowserLoop(*page->frames, std::move(loop));
    web::tellPage("started");
}

// The start makes pictures in short tasks one after another (the page stays responsive
// meanwhile): the first `count` jobs of `queue`, then `then` runs.
constexpr auto kStartSlice = std::chrono::milliseconds(10);

struct StartMaking {
    engine::AssetQueue* queue = nullptr;
    std::uint64_t count = 0;
    void (*then)() = nullptr;
};
StartMaking startMaking;

void makeStartSlice(void*) {
    const StartMaking making = startMaking;
    making.queue->makeFirstFor(making.count, kStartSlice);
    if (making.queue->handedOver() >= making.count) {
        making.then();
    } else {
        emscripten_async_call(makeStartSlice, nullptr, 0);
    }
}

void makeThen(engine::AssetQueue& queue, std::uint64_t count, void (*then)()) {
    startMaking = {&queue, count, then};
    emscripten_async_call(makeStartSlice, nullptr, 0);
}

// The background resized to the canvas, kept in the page's kept folder between visits: resizing
// it is the longest part of a start at a phone's density, and it depends only on the background
// picture's pixels, the canvas's size and pixel format and the build that resized it, which its
// key holds. The version is the layout of what is kept.
constexpr std::uint32_t kKeptPicturesVersion = 1;
// Written a part per task once the first frame is shown, so that no frame waits for it.
constexpr std::size_t kKeepBytesPerTask = 512U * 1024U;

// The name the page gave the game's wasm file (it holds a hash of its contents), or null.
EM_JS(char*, colorballs_build_name, (), {
    try {
        const locate = Module["locateFile"];
        return locate ? allocateUTF8(String(locate("colorballs.wasm", ""))) : 0;
    } catch (e) {
        return 0;
    }
});

struct KeptBackground {
    bool checked = false;
    std::optional<engine::PictureCache> cache;
    engine::PictureKey key;
    std::vector<std::uint32_t> made;  // made in this visit, to be kept
    std::unique_ptr<engine::PictureCache::Writer> writer;
};
KeptBackground keptBackground;

// Reads the background's texture kept from an earlier visit; true when it is in place. Without
// one, the texture made next is kept for storing.
bool adoptKeptBackground(const engine::Picture& background, const SDL_Rect& drawn) {
    KeptBackground& kept = keptBackground;
    kept.checked = true;
    const auto folder = web::pageFilesFolder();
    sdl::PictureTextures& pictures = page->renderer->pictures();
    const std::optional<Uint32> format = pictures.preparedFormat(background);
    if (!folder || !format) {
        return false;
    }
    kept.cache.emplace(*folder / "pictures", kKeptPicturesVersion);
    kept.cache->removeUnfinished();
    const std::uint64_t shape = (static_cast<std::uint64_t>(background.width()) << 48) ^
                                (static_cast<std::uint64_t>(background.height()) << 32) ^
                                (static_cast<std::uint64_t>(background.storedWidth()) << 16) ^
                                static_cast<std::uint64_t>(background.storedHeight());
    // The build's own name (its hash) stands for the code that resized and packed it.
    char* build = colorballs_build_name();
    const std::string buildName = build != nullptr ? build : "";
    std::free(build);
    const std::uint64_t code = engine::PictureCache::fingerprint(
        {reinterpret_cast<const std::uint8_t*>(buildName.data()), buildName.size()});
    kept.key = {"background", engine::PictureCache::fingerprint(background.pixels(), shape ^ code),
                static_cast<std::uint32_t>(drawn.w), static_cast<std::uint32_t>(drawn.h), *format};
    if (kept.cache->mayHold(kept.key) &&
        pictures.adoptPrepared(background, drawn.w, drawn.h, [](std::span<Uint32> out) {
            return keptBackground.cache->loadInto(keptBackground.key, out);
        })) {
        return true;
    }
    pictures.setKeepPrepared(true);
    return false;
}

void keepSlice(void*) {
    KeptBackground& kept = keptBackground;
    if (kept.writer && !kept.writer->writeSome(kKeepBytesPerTask)) {
        emscripten_async_call(keepSlice, nullptr, 0);
        return;
    }
    if (kept.writer && kept.writer->ok()) {
        web::persistPageFiles();
    }
    kept.writer.reset();
}

// After the first frame: stores what this visit made for the next one.
void keepMadePictures() {
    KeptBackground& kept = keptBackground;
    if (!kept.cache || kept.made.empty()) {
        return;
    }
    kept.writer =
        std::make_unique<engine::PictureCache::Writer>(*kept.cache, kept.key, std::move(kept.made));
    kept.made = {};
    emscripten_async_call(keepSlice, nullptr, 0);
}

// The menu's background resized to the canvas, a band of rows at a time before the first frame
// (made at once, it would hold the first frame long at a phone's density); then the loop.
void prepareBackground(void*) {
    constexpr int kRows = 16;
    const engine::PicturePtr& background =
        game_scene::sceneArt(game_scene::ArtDetail::Full).background();
    const sdl::CanvasView& view = page->window->view();
    const SDL_Rect drawn =
        sdl::pixelRect({0.0F, 0.0F, view.canvasWidth(), view.canvasHeight()}, view);
    if (background != nullptr && !keptBackground.checked &&
        adoptKeptBackground(*background, drawn)) {
        startLoop();
        return;
    }
    const double end = emscripten_get_now() + static_cast<double>(kStartSlice.count());
    bool made = background == nullptr;
    while (!made && emscripten_get_now() < end) {
        made = page->renderer->preparePicture(*background, drawn.w, drawn.h, kRows);
    }
    if (made) {
        sdl::PictureTextures& pictures = page->renderer->pictures();
        keptBackground.made = pictures.takePrepared();
        pictures.setKeepPrepared(false);
        if (keptBackground.made.size() != static_cast<std::size_t>(drawn.w) * drawn.h) {
            keptBackground.made = {};  // made by a draw, not here: nothing to keep
        }
        startLoop();
    } else {
        emscripten_async_call(prepareBackground, nullptr, 0);
    }
}

// The game's scene and what draws it, once its first pictures are made; the menu's pictures
// follow before the first frame (frame 0 shows them, as on the desktop).
void buildGame() {
    const app::Options& options = startOptions;
    PageGame& run = *page;
    run.game = app::startGame(options.seed, {}, run.window->view(), std::move(run.assets));
    // The game switched the screen's sleep off as it started; the page keeps it awake.
    web::keepScreenAwake(!run.game.application->screenSleepAllowed());
    run.game.application->onScreenSleepChanged(
        [](bool allowed) { web::keepScreenAwake(!allowed); });
    run.renderer = std::make_unique<sdl::SceneRenderer>(run.window->renderer(),
                                                        app::openText(run.window->renderer()));
    // Whole redraws (screens fading in and out) are frequent at a phone's density, and resizing
    // the background for each is what took longest: it is resized once.
    run.renderer->setKeepLargePictures(true);
    run.frames = std::make_unique<sdl::WindowFrames>(*run.game.runtime, *run.window, *run.renderer,
                                                     *run.game.application,
                                                     app::artRescaler(*run.game.runtime, {}));
    if (run.script) {
        run.script->setTargetResolver([&scene = run.game.runtime->scene()](std::string_view t) {
            return game_scene::scriptTarget(scene, t);
        });
    }
    makeThen(run.game.runtime->assets(), run.game.firstScreenJobs,
             [] { emscripten_async_call(prepareBackground, nullptr, 0); });
}

int start(const app::Options& options) {
    auto run = std::make_unique<PageGame>();
    if (options.input) {
        sdl::InputScript parsed = sdl::loadInputScript(*options.input);
        if (!parsed.ok()) {
            for (const std::string& error : parsed.errors) {
                web::reportToPage("error", error);
            }
            return app::kExitUsage;
        }
        run->script.emplace(std::move(parsed.events));
    }
    engine::installPrefs(web::openBrowserPrefs());
    app::chooseAds(options.ads);
    // Until the scene finds a language chosen in the settings.
    texts::setCurrent(pageLanguage());
    // The sound output opens at the first tap or key (see openPageSound), as browsers let
    // sound start only after the player did something.
    run->context = std::make_unique<sdl::SdlContext>(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (!run->context->ok()) {
        return app::kExitFailure;
    }
    // The game is laid out in the shape of the page's viewport, drawn at its canvas's device
    // pixels, so it is sharp at any density.
    const web::PageCanvas measured = web::measurePageCanvas();
    app::WindowSize shape{sdl::DesktopWindow::kDefaultWidth, sdl::DesktopWindow::kDefaultHeight};
    if (measured.layoutWidth > 0 && measured.layoutHeight > 0) {
        shape = {measured.layoutWidth, measured.layoutHeight};
    }
    shape = options.windowSize.value_or(shape);
    const bool measuredPixels = measured.pixelWidth > 0 && measured.pixelHeight > 0;
    run->window = sdl::DesktopWindow::open(
        texts::get(TextKey::GameTitle), measuredPixels ? measured.pixelWidth : shape.width,
        measuredPixels ? measured.pixelHeight : shape.height,
        sdl::CanvasView::canvasHeightFor(shape.width, shape.height),
        sdl::DesktopWindow::Sizing::Caller);
    if (!run->window) {
        return app::kExitFailure;
    }
    // Without threads in the page, pictures and sounds are made in slices between frames: 4 ms
    // in every 15 ms, so that frames run to catch up after a late one make no more between them.
    // The balls, the badges and the background come first, before the scene is built.
    run->assets = std::make_unique<engine::AssetQueue>(engine::AssetQueue::Mode::Slices,
                                                       std::chrono::milliseconds(4),
                                                       std::chrono::milliseconds(15));
    game_scene::prepareSceneArt(*run->assets, run->window->view().scale());
    page = std::move(run);
    // The rest of the start runs in tasks of its own, so that none holds the page long.
    startOptions = options;
    makeThen(*page->assets, page->assets->submitted(), buildGame);
    return app::kExitOk;
}

}  // namespace

int main(int argc, char** argv) {
    const app::ParsedOptions parsed = app::parseCommandLine(argc, argv);
    if (!parsed.ok()) {
        engine::logError("colorballs: " + parsed.error);
        web::reportToPage("error", parsed.error);
        return app::kExitUsage;
    }
    return start(parsed.options);
}
