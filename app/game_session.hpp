#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "app/program.hpp"
#include "engine/asset_queue.hpp"

struct SDL_Renderer;

namespace engine {
class Runtime;
}
namespace engine::sdl {
class CanvasView;
class SdlApplication;
class TextRenderer;
}  // namespace engine::sdl

namespace app {

// The game's world for one run: the engine runtime with the platform's services, and the start
// scene, loaded. The desktop program and the browser's make it the same way.
struct Game {
    engine::sdl::SdlApplication* application = nullptr;
    std::unique_ptr<engine::Runtime> runtime;
    // The jobs of the runtime's asset queue the first frame needs (see awaitFirstScreen).
    std::uint64_t firstScreenJobs = 0;
};

// House advertisements for the package and the direct video SDK, or none at all; the desktop
// and the page choose them the same way, before the game starts.
void chooseAds(AdsSource source);

// Seeds the random numbers (`seed`, or the clock), opens the sound output (silent when there
// is none) and builds and loads the scene for the canvas of `view`, its pictures made for the
// view's pixels per canvas unit on `assets` (a worker thread or slices of frames; it may hold
// the art's first pictures in the making, see prepareArt). The preference store is installed
// beforehand. Finished sounds are kept in `soundCache` (the desktop's cache directory) for later
// starts; without one they are made every time.
Game startGame(std::optional<std::uint64_t> seed, const ProgramParts& parts,
               const engine::sdl::CanvasView& view, std::unique_ptr<engine::AssetQueue> assets,
               std::optional<std::filesystem::path> soundCache = std::nullopt);

// startGame leaves the menu's pictures in the making: with a worker thread, so the caller can
// open its fonts meanwhile; this waits for them. Called before the first frame.
void awaitFirstScreen(Game& game);
// Without one (the page), the queue's slices make them: they are done once the queue has handed
// over firstScreenJobs jobs.

// Starts making the game scene's first pictures on `assets` for an output of width x height
// pixels, before the window is open (nothing for a scene of a test's own).
void prepareArt(engine::AssetQueue& assets, const ProgramParts& parts, int width, int height);

// The page's first tap or key: its sound output opens now, within the browser's handling of
// the input, where the browser lets a page's sound start (on the desktop nothing happens).
void openPageSound(Game& game);

// The quit path, the same for every way of quitting: every component is told that the
// application quits, the scene is torn down, then the preferences are saved.
void quitGame(Game& game);

// What a window does when its pixels per canvas unit change: a larger window gets sharper art
// (made as the asset queue makes it, shown when ready). Nothing for a scene of a test's own.
std::function<void(float)> artRescaler(engine::Runtime& runtime, const ProgramParts& parts);

// The text renderer for the platform's Korean font; nullptr (logged) without one.
std::unique_ptr<engine::sdl::TextRenderer> openText(SDL_Renderer* renderer);

// Writes the stored preferences out (logged when some could not be).
void savePreferences();

}  // namespace app
