/*
 * Opens an SDL window with a software renderer and turns SDL events into entries queued on an
 * InputState. Events enter through handleEvent, which hands key presses to keyDown and maps mouse
 * and finger positions through view_ into canvas coordinates before queueing them. view_ maps
 * correctly only while it knows the current output size, so a change of size has to go through
 * refreshOutputSize, which also raises the redraw flag that takeRedrawRequest reads and clears.
 * mouseDown_ and fingerDown_ remember a press that was accepted, and the matching release is
 * queued only when one was.
 */
#include "engine/sdl/desktop_window.hpp"

#include <SDL.h>

#include <cmath>
#include <utility>

#include "engine/input.hpp"
#include "engine/log.hpp"
#if !defined(__EMSCRIPTEN__)
#include "engine/sdl/x11_window_name.hpp"
#endif

namespace engine::sdl {
namespace {

// The keys that scroll lists (the arrows move the keyboard cursor); they repeat while held.
constexpr std::pair<SDL_Keycode, Key> kScrollKeys[] = {{SDLK_PAGEUP, Key::PageUp},
                                                       {SDLK_PAGEDOWN, Key::PageDown},
                                                       {SDLK_HOME, Key::Home},
                                                       {SDLK_END, Key::End}};

}  // namespace

// Works in a fixed order: create the window, attach the renderer, name and show the window, then
// choose the canvas shape from the size the window really got. A failure at either creation step
// is logged and ends in nullptr.
std::unique_ptr<DesktopWindow> DesktopWindow::open(const std::string& title, int width, int height,
                                                   std::optional<float> canvasHeight,
                                                   Sizing sizing) {
    // With Sizing::Caller the window gets neither flag, so the user cannot resize it and its
    // window units are its pixels; resizeOutput counts on that when it compares the two.
    Uint32 flags = sizing == Sizing::Window ? SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI : 0U;
#if !defined(__EMSCRIPTEN__)
    // Shown once named: a window manager reads the names when the window is mapped, and SDL's
    // legacy name is the title's UTF-8 bytes typed as Latin-1 until ours replaces it.
    flags |= SDL_WINDOW_HIDDEN;
#endif
    WindowPtr window(SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      width, height, flags));
    if (!window) {
        logError(std::string("could not open the window: ") + SDL_GetError());
        return nullptr;
    }
    // Index -1 lets SDL take the first render driver that fits the flags.
    RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) {
        logError(std::string("could not draw into the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(window.get(), 180, 240);
#if !defined(__EMSCRIPTEN__)
    setLegacyWindowName(window.get(), title);
    SDL_ShowWindow(window.get());
#endif
    int w = 0;
    int h = 0;
    // Read back instead of reusing width and height, because the window system may grant another
    // size than the one asked for.
    SDL_GetWindowSize(window.get(), &w, &h);
    // The canvas size is settled here for the life of the window; later size changes only call
    // setOutput on the view.
    CanvasView view(CanvasView::kCanvasWidth,
                    canvasHeight.value_or(CanvasView::canvasHeightFor(w, h)));
    auto desktop =
        std::make_unique<DesktopWindow>(Private{}, std::move(window), std::move(renderer), view);
    // The view was built from the canvas size alone, so it needs the output size before an event
    // or a drawing can map through it.
    desktop->refreshOutputSize();
    return desktop;
}

// The window is measured in the body, once window_ is set. If it already opened maximised or full
// screen, windowedSize_ keeps its default of 540 by 960. renderer_ is declared after window_, so
// it is destroyed first, while its window still exists.
DesktopWindow::DesktopWindow(Private, WindowPtr window, RendererPtr renderer, CanvasView view)
    : window_(std::move(window)), renderer_(std::move(renderer)), view_(view) {
    noteWindowedSize();
}

void DesktopWindow::setIcon(const std::uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return;
    }
    // The surface borrows the caller's pixels, so rgba must stay valid until SDL_SetWindowIcon
    // returns. The pitch is four bytes per pixel without row padding: an icon 32 pixels wide has
    // rows of 128 bytes.
    SurfacePtr icon(SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(rgba), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32));
    if (!icon) {
        logWarning(std::string("no window icon: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_.get(), icon.get());  // SDL copies the pixels
}

// fullscreen_ changes only after SDL accepted the switch, so a refused one leaves the state as it
// was and the next call tries the same direction again.
void DesktopWindow::toggleFullscreen() {
    const bool want = !fullscreen_;
    // The desktop kind of full screen covers the display at its current mode instead of changing
    // the resolution.
    if (SDL_SetWindowFullscreen(window_.get(), want ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        logWarning(std::string("could not switch the full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = want;
    if (!want) {
        // A window manager puts the window back as it was; without one (a bare X server, a
        // kiosk) nothing would, so ask for the plain window's size again.
        SDL_SetWindowSize(window_.get(), windowedSize_.width, windowedSize_.height);
    }
    refreshOutputSize();
}

// Called at construction and after size events. It brings fullscreen_ in line with the window's
// real state first, and then records the size only if the window is a plain one, so going full
// screen does not overwrite the size to return to.
void DesktopWindow::noteWindowedSize() {
    const Uint32 flags = SDL_GetWindowFlags(window_.get());
    // The window system may end the full screen itself.
    fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    // The flag of desktop full screen includes the SDL_WINDOW_FULLSCREEN bit, so this test catches
    // both kinds.
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    // An empty size is not worth returning to; the last usable one stays.
    if (w > 0 && h > 0) {
        windowedSize_ = {w, h};
    }
}

// The order of the tests matters: the full-screen keys come first so that Alt+Enter is not also
// queued as Enter, then the keys that may repeat, then the repeat check, and below it the keys
// that act once per press.
void DesktopWindow::keyDown(const SDL_Event& event, InputState& input) {
    const SDL_Keycode key = event.key.keysym.sym;
    const bool alt = (event.key.keysym.mod & KMOD_ALT) != 0;
    const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    const bool repeat = event.key.repeat != 0;
    if (key == SDLK_F11 || (enter && alt)) {
        // A held key would otherwise flip the full screen back and forth. The repeat is still
        // swallowed by the return below.
        if (!repeat) {
            toggleFullscreen();
        }
        return;
    }
    // Moving keys repeat while held; pressing keys act once per press.
    switch (key) {
        case SDLK_LEFT:
            input.queueKey(Key::Left);
            return;
        case SDLK_RIGHT:
            input.queueKey(Key::Right);
            return;
        case SDLK_UP:
            input.queueKey(Key::Up);
            return;
        case SDLK_DOWN:
            input.queueKey(Key::Down);
            return;
        case SDLK_TAB:
            input.queueKey(shift ? Key::BackTab : Key::Tab);
            return;
        default:
            break;
    }
    for (const auto& [sdlKey, scroll] : kScrollKeys) {
        if (key == sdlKey) {
            input.queueKey(scroll);
            return;
        }
    }
    // A key added below this check fires once however long it is held; one that should repeat
    // belongs above it.
    if (repeat) {
        return;
    }
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) {
        input.queueKey(Key::Escape);
    } else if (key == SDLK_l) {
        input.queueKey(Key::L);
    } else if (key == SDLK_u || (key == SDLK_z && (event.key.keysym.mod & KMOD_CTRL) != 0)) {
        // The U key undoes whatever modifiers are held, Z only together with Ctrl.
        input.queueKey(Key::Undo);
    } else if (enter) {
        input.queueKey(Key::Enter);
    } else if (key == SDLK_SPACE) {
        input.queueKey(Key::Space);
    } else if (key == SDLK_BACKSPACE) {
        input.queueKey(Key::Backspace);
    }
}

// Passes the view both sizes, since drawing works in pixels while mouse events come in window
// units. On a display of density 2, a window 540 units wide may have 1080 pixels.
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

void DesktopWindow::resizeOutput(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_.get(), &w, &h);
    // Asking for the size it already has costs neither a resize nor a redraw.
    if (w == pixelWidth && h == pixelHeight) {
        return;
    }
    // SDL queues a size change, which reads the output size again; read it now as well so that
    // input handled before that event maps through the new size.
    SDL_SetWindowSize(window_.get(), pixelWidth, pixelHeight);
    refreshOutputSize();
}

// Reading clears the request, so several events between two calls lead to one redraw. The flag
// starts out true, which makes the first call ask for a drawing.
bool DesktopWindow::takeRedrawRequest() {
    const bool r = redraw_;
    redraw_ = false;
    return r;
}

// The edges count as inside: x equal to the canvas width is still on the canvas.
bool DesktopWindow::onCanvas(CanvasView::Point at) const {
    // Not in the bars beside the canvas.
    return at.x >= 0.0F && at.y >= 0.0F && at.x <= view_.canvasWidth() &&
           at.y <= view_.canvasHeight();
}

// Returns true only for a quit or close request; the other events change this window's state or
// the input queue and return false.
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
                    // SDL can send both size events for one resize; running this twice ends in the
                    // same state. The size is noted here too, so a full screen ended by the window
                    // system is picked up.
                    refreshOutputSize();
                    noteWindowedSize();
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
                    input.queueFocusLost();
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    input.queueFocusLost();
                    break;
                case SDL_WINDOWEVENT_LEAVE:
                    input.queuePointer(PointerEvent::Phase::Leave, {});
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN:
            keyDown(event, input);
            break;
        case SDL_TEXTINPUT:
            input.queueText(event.text.text);
            break;
        case SDL_MOUSEWHEEL:
            // Wheel turns that SDL derives from touches are skipped, like its mouse copies of
            // touches below.
            if (event.wheel.which != SDL_TOUCH_MOUSEID) {
                int x = 0;
                int y = 0;
                SDL_GetMouseState(&x, &y);
                const auto at = view_.windowToCanvas(static_cast<float>(x), static_cast<float>(y));
                // A flipped wheel reports the opposite sign, so it is turned back: y of -2 with
                // the flipped direction becomes 2 notches.
                const float notches =
                    static_cast<float>(event.wheel.y) *
                    (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0F : 1.0F);
                // A purely sideways turn has y of 0 and queues nothing.
                if (notches != 0.0F) {
                    input.queueWheel({at.x, at.y}, notches);
                }
            }
            break;
        case SDL_MOUSEMOTION:
            // A mouse moves with or without a button held (the hover position); a drag past the
            // tap distance is no tap.
            if (event.motion.which != SDL_TOUCH_MOUSEID) {
                const auto at = view_.windowToCanvas(static_cast<float>(event.motion.x),
                                                     static_cast<float>(event.motion.y));
                // During a press, moves go on even outside the canvas, so a drag is not cut off at
                // its edge; the coordinates may then be negative or beyond the canvas size.
                // Without a press, the bars count as having left.
                if (mouseDown_ || onCanvas(at)) {
                    input.queuePointer(PointerEvent::Phase::Move, {at.x, at.y});
                } else {
                    input.queuePointer(PointerEvent::Phase::Leave, {});
                }
            }
            break;
        case SDL_FINGERMOTION:
            // Only the finger that started the press moves the pointer.
            if (fingerDown_ && static_cast<long long>(event.tfinger.fingerId) == fingerId_) {
                const auto at = view_.normalizedToCanvas(event.tfinger.x, event.tfinger.y);
                input.queuePointer(PointerEvent::Phase::Move, {at.x, at.y}, true);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            // Touches arrive as finger events; SDL's mouse copies of them are ignored.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID) {
                const auto at = view_.windowToCanvas(static_cast<float>(event.button.x),
                                                     static_cast<float>(event.button.y));
                // A press in the bars is dropped, and since mouseDown_ stays false, so is its
                // release.
                if (onCanvas(at)) {
                    mouseDown_ = true;
                    input.queuePointer(PointerEvent::Phase::Down, {at.x, at.y});
                }
            }
            break;
        case SDL_MOUSEBUTTONUP:
            // The release is queued wherever it happens, also off the canvas, so that an accepted
            // press gets its end.
            if (event.button.button == SDL_BUTTON_LEFT && event.button.which != SDL_TOUCH_MOUSEID &&
                mouseDown_) {
                mouseDown_ = false;
                const auto at = view_.windowToCanvas(static_cast<float>(event.button.x),
                                                     static_cast<float>(event.button.y));
                input.queuePointer(PointerEvent::Phase::Up, {at.x, at.y});
            }
            break;
        case SDL_FINGERDOWN:
            // One finger is followed at a time; another that lands meanwhile is ignored until the
            // first is lifted. Finger positions are fractions of the window from 0 to 1, hence
            // normalizedToCanvas.
            if (!fingerDown_) {
                const auto at = view_.normalizedToCanvas(event.tfinger.x, event.tfinger.y);
                if (onCanvas(at)) {
                    fingerDown_ = true;
                    fingerId_ = static_cast<long long>(event.tfinger.fingerId);
                    input.queuePointer(PointerEvent::Phase::Down, {at.x, at.y}, true);
                }
            }
            break;
        case SDL_FINGERUP:
            if (fingerDown_ && static_cast<long long>(event.tfinger.fingerId) == fingerId_) {
                fingerDown_ = false;
                const auto at = view_.normalizedToCanvas(event.tfinger.x, event.tfinger.y);
                input.queuePointer(PointerEvent::Phase::Up, {at.x, at.y}, true);
            }
            break;
        default:
            break;
    }
    return false;
}

}  // namespace engine::sdl
