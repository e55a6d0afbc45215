#include "engine/sdl/desktop_window.hpp"

#include <SDL.h>

#include "engine/input.hpp"
#include "engine/log.hpp"

namespace engine::sdl {
std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, int width,
                                                   int height) {
    WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
    if (!window) {
        logError(std::string("could not open the window: ") + SDL_GetError());
        return nullptr;
    }
    RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        logError(std::string("could not draw into the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window.get(), 180, 240);
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window.get(), &w, &h);
    CanvasView view(CanvasView::kCanvasWidth, CanvasView::canvasHeightFor(w, h));
    auto desktop =
        std::make_unique<DesktopWindow>(Private{}, std::move(window), std::move(renderer), view);
    desktop->refreshOutputSize();
    return desktop;
}

DesktopWindow::DesktopWindow(Private, WindowPtr window, RendererPtr renderer, CanvasView view)
    : window_(std::move(window)), renderer_(std::move(renderer)), view_(view) {}

void DesktopWindow::refreshOutputSize() {
    int pw = 0;
    int ph = 0;
    int ww = 0;
    int wh = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &pw, &ph);
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    view_.setOutput(pw, ph, ww, wh);
    redraw_ = true;
}

bool DesktopWindow::takeRedrawRequest() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
}

bool DesktopWindow::onCanvas(CanvasView::Point at) const {
    // Not in the bars beside the canvas.
    return at.x >= 0.0F && at.y >= 0.0F && at.x <= view_.canvasWidth() &&
           at.y <= view_.canvasHeight();
}

bool DesktopWindow::handleEvent(const SDL_Event& event, InputState& input) {
    switch (event.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    refreshOutputSize();
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                    visible_ = true;
                    redraw_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    visible_ = false;
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    input.queueLeave();
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            if (event.key.repeat == 0) {
                const SDL_Keycode key = event.key.keysym.sym;
                if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
                    input.queueKey(Key::Escape);
                } else if (key == SDLK_l) {
                    input.queueKey(Key::L);
                }
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events; SDL's mouse copies of them are ignored.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                const auto at = view_.windowToCanvas(static_cast<float>(event.button.x),
                                                     static_cast<float>(event.button.y));
                if (onCanvas(at)) {
                    mouseDown_ = true;
                    input.queuePress({at.x, at.y});
                }
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
                mouseDown_) {
                mouseDown_ = false;
                const auto at = view_.windowToCanvas(static_cast<float>(event.button.x),
                                                     static_cast<float>(event.button.y));
                input.queueRelease({at.x, at.y});
            }
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                const auto at = view_.windowToCanvas(static_cast<float>(event.motion.x),
                                                     static_cast<float>(event.motion.y));
                if (onCanvas(at)) {
                    input.queueMove({at.x, at.y});
                } else {
                    input.queueLeave();
                }
            }
            break;
        case SDL_FINGERDOWN:
            if (!fingerDown_) {
                const auto at = view_.normalizedToCanvas(event.tfinger.x, event.tfinger.y);
                if (onCanvas(at)) {
                    fingerDown_ = true;
                    fingerId_ = static_cast<long long>(event.tfinger.fingerId);
                    input.queuePress({at.x, at.y}, true);
                }
            }
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && static_cast<long long>(event.tfinger.fingerId) == fingerId_) {
                fingerDown_ = false;
                const auto at = view_.normalizedToCanvas(event.tfinger.x, event.tfinger.y);
                input.queueRelease({at.x, at.y}, true);
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace engine::sdl
