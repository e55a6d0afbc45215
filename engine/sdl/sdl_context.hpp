#pragma once

#include <cstdint>

namespace engine::sdl {

// SDL's lifetime for the program: initialised with the given subsystems (0 for none, as in an
// offscreen run), shut down when this goes away, after everything made with it. SDL's own
// signal handlers stay off: quit signals go through installQuitSignalHandlers(). SDL's and
// ALSA's own messages go to the engine's log. A window class, when given, names the windows to
// the desktop (X11's WM_CLASS, Wayland's app id), so that it finds their launcher entry; the
// SDL_VIDEO_X11_WMCLASS and SDL_VIDEO_WAYLAND_WMCLASS environment variables still win.
class SdlContext {
  public:
    explicit SdlContext(std::uint32_t subsystems, const char* windowClass = nullptr);
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace engine::sdl
