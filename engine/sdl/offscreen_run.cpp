/*
 * Runs the engine without a window, for a fixed number of frames, and writes what the last one
 * left behind. Each pass of the loop feeds the script, waits for assets and outside answers, then
 * steps the runtime by a constant time. Pictures are drawn only after the loop, from the scene as
 * it then stands.
 */
#include "engine/sdl/offscreen_run.hpp"

#include <SDL.h>

#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/quit_signals.hpp"
#include "engine/sdl/scene_dump.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/screenshot.hpp"
#include "engine/sdl/scripted_input.hpp"
#include "engine/sdl/whole_file.hpp"

namespace engine::sdl {

std::unique_ptr<OffscreenTarget> OffscreenTarget::create(int width, int height) {
    SurfacePtr surface(
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface) {
        logError(std::string("could not make an offscreen picture: ") + SDL_GetError());
        return nullptr;
    }
    RendererPtr renderer(SDL_CreateSoftwareRenderer(surface.get()));
    if (!renderer) {
        logError(std::string("could not draw offscreen: ") + SDL_GetError());
        return nullptr;
    }
    CanvasView view(CanvasView::kCanvasWidth, CanvasView::canvasHeightFor(width, height));
    view.setOutput(width, height, width, height);
    return std::make_unique<OffscreenTarget>(Private{}, std::move(surface), std::move(renderer),
                                             view);
}

// The renderer draws into the surface, so surface_ is declared first: members go in reverse order,
// and the renderer is destroyed before the pixels it uses.
OffscreenTarget::OffscreenTarget(Private, SurfacePtr surface, RendererPtr renderer, CanvasView view)
    : surface_(std::move(surface)), renderer_(std::move(renderer)), view_(view) {}

OffscreenRunResult runOffscreen(Runtime& runtime, OffscreenTarget& target, SceneRenderer& renderer,
                                const OffscreenRunOptions& options) {
    OffscreenRunResult result;
    for (int i = 0; i < options.frames; ++i) {
        const std::int64_t frame = runtime.clock().frame + 1;
        // A quit from the script is only remembered here and requested after the step, so the
        // frame it belongs to still runs and is counted.
        const bool scriptQuits = options.script != nullptr && options.script->feed(runtime, frame);
        // Every asset asked for so far is there before the frame: offscreen frames are the same
        // on every run, however fast the machine makes them.
        runtime.assets().finish();
        if (options.awaitOutside) {
            options.awaitOutside();
        }
        runtime.step(kHeadlessFrame);
        ++result.framesRun;
        result.lastFrame = runtime.clock().frame;
        if (scriptQuits) {
            runtime.requestQuit();
        }
        if (runtime.quitRequested() || quitSignalled()) {
            // True only if frames were left: with 3 frames, quitting at i = 1 gives 2 < 3,
            // quitting at i = 2 does not.
            result.quitEarly = i + 1 < options.frames;
            break;
        }
    }
    if (options.script != nullptr && options.script->remaining() > 0) {
        logWarning("input script: " + std::to_string(options.script->remaining()) +
                   " event(s) after the last frame (" + std::to_string(result.lastFrame) +
                   ") were not used");
    }
    if (options.screenshotPath) {
        renderer.draw(runtime.scene(), target.view());
        SDL_RenderPresent(target.renderer());
        // The write stands before `&& result.ok`, so an earlier failure never skips it and is
        // never overwritten.
        result.ok = saveRendererPng(target.renderer(), *options.screenshotPath) && result.ok;
    }
    if (options.dumpPath) {
        result.ok =
            writeTextFile(*options.dumpPath, sceneDumpJson(runtime.scene(), result.lastFrame)) &&
            result.ok;
    }
    return result;
}

}  // namespace engine::sdl
