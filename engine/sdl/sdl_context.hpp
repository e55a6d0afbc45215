#pragma once

#include <cstdint>

namespace engine::sdl {

// SDL's lifetime for the program: initialised with the given subsystems (0 for none, as in an
// offscreen run), shut down when this goes away, after everything made with it. SDL's own
// signal handlers stay off: quit signals go through installQuitSignalHandlers().
class SdlContext {
  public:
    explicit SdlContext(std::uint32_t subsystems);
    ~SdlContext();
    SdlContext(const SdlContext&) = delete;
    SdlContext& operator=(const SdlContext&) = delete;

    bool ok() const { return ok_; }

  private:
    bool ok_ = false;
};

}  // namespace engine::sdl
