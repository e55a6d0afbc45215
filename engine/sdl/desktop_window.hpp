#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/sdl/canvas_view.hpp"
#include "engine/sdl/sdl_handles.hpp"

union SDL_Event;

namespace engine {
class InputState;
}

namespace engine::sdl {

// The game's window: portrait, resizable, with a software renderer. Its canvas size is fixed
// from the window's aspect ratio when it opens; later sizes scale and letterbox it.
// Translates SDL events into engine input: left mouse buttons and touches become pointer steps
// in canvas coordinates (down, moves, up; the frame loop fires a widget that a press and its
// release both land on, and a list drags with them), mouse motion also without a button is the
// hover position; the wheel becomes wheel turns; Escape (and a
// device's back key), L, the arrows, Tab, Shift+Tab, Enter, Space, PageUp, PageDown, Home and
// End become key presses (the arrows, Tab and the page keys repeat while held); F11 and Alt+Enter
// switch the full screen on and off (the canvas stays letterboxed); hiding, minimising or losing
// the focus is reported to the input as a lost focus.
class DesktopWindow {
  public:
    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;

    // Who sizes the output. A desktop window is resized by the window system and has as many
    // pixels as the display's density gives it. A page's canvas is sized by the page: width and
    // height are its pixels, and only resizeOutput changes them (in a browser SDL would keep the
    // software renderer's picture at CSS pixels, a third of the canvas at a density of 3).
    enum class Sizing { Window, Caller };

    // nullptr (logged) when no window can be opened. The canvas height follows the window's
    // shape unless `canvasHeight` is given (a page lays the game out in the shape of its
    // viewport, whatever its canvas's pixels).
    static std::unique_ptr<DesktopWindow> open(const std::string& title, int width = kDefaultWidth,
                                               int height = kDefaultHeight,
                                               std::optional<float> canvasHeight = std::nullopt,
                                               Sizing sizing = Sizing::Window);

    struct Private {};
    DesktopWindow(Private, WindowPtr window, RendererPtr renderer, CanvasView view);

    SDL_Window* window() const { return window_.get(); }
    SDL_Renderer* renderer() const { return renderer_.get(); }
    const CanvasView& view() const { return view_; }

    // Handles one event. Returns true when it asks the application to quit (close button).
    bool handleEvent(const SDL_Event& event, InputState& input);

    // True after an event that needs a redraw although the scene did not change (resize,
    // exposure); cleared by takeRedrawRequest().
    bool takeRedrawRequest();
    bool visible() const { return visible_; }

    // The window's own picture, shown by the window system (title bar, task switcher).
    // `rgba` holds width * height straight RGBA pixels, rows from the top.
    void setIcon(const std::uint8_t* rgba, int width, int height);

    void toggleFullscreen();
    bool fullscreen() const { return fullscreen_; }

    // The size the window last had as a plain window (not full screen, not maximised), in
    // window units: what a next start should open with.
    struct Size {
        int width;
        int height;
    };
    Size windowedSize() const { return windowedSize_; }

    // Reads the output size again (also done on size-change events).
    void refreshOutputSize();
    // Gives an output sized by its caller new pixels; the canvas is letterboxed into them from
    // the next drawing on, and input maps through the new size.
    void resizeOutput(int pixelWidth, int pixelHeight);

  private:
    bool onCanvas(CanvasView::Point at) const;
    void keyDown(const SDL_Event& event, InputState& input);
    void noteWindowedSize();

    WindowPtr window_;
    RendererPtr renderer_;
    CanvasView view_;
    bool redraw_ = true;
    bool visible_ = true;
    bool fullscreen_ = false;
    Size windowedSize_{kDefaultWidth, kDefaultHeight};
    bool mouseDown_ = false;
    long long fingerId_ = 0;
    bool fingerDown_ = false;
};

}  // namespace engine::sdl
