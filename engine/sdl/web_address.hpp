#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine::sdl {

// True for an absolute http://, https:// or appstream:// address with a host (an application id
// for appstream) and no spaces or control characters. Everything else (file:, javascript:, relative
// paths, option-like text) is refused.
bool isOpenableWebAddress(std::string_view address);

// Opens web addresses with the desktop's own opener through SDL_OpenURL (xdg-open on Linux,
// started without a shell, so the address can never be read as a command; SDL waits only for a
// short-lived intermediate process, so none lingers as a zombie). Only addresses that
// isOpenableWebAddress accepts are passed on.
class WebAddressOpener {
  public:
    // Opens one address, returning 0 on success (SDL_OpenURL's contract).
    using OpenFunction = std::function<int(const char*)>;

    // Returns true when the address was handed to the desktop; refusals and failures are logged.
    bool open(std::string_view address);

    // Tests put in a stand-in for SDL_OpenURL.
    void setOpenFunction(OpenFunction open) { open_ = std::move(open); }

  private:
    OpenFunction open_;
};

}  // namespace engine::sdl
