#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace engine::sdl {

// True for an absolute http://, https:// or appstream:// address with a host (an application id
// for appstream) and no spaces or control characters. Everything else (file:, javascript:, relative
// paths, option-like text) is refused.
bool isOpenableWebAddress(std::string_view address);

// Opens web addresses in the desktop's browser through xdg-open, started directly with an
// argument vector (no shell), so the address can never be read as a command. Finished helpers
// are collected without blocking, at each open and each reap() (the window loop calls it every
// frame), so none lingers as a zombie while the game runs.
class WebAddressOpener {
  public:
    WebAddressOpener() = default;
    ~WebAddressOpener();
    WebAddressOpener(const WebAddressOpener&) = delete;
    WebAddressOpener& operator=(const WebAddressOpener&) = delete;

    // Returns true when the browser helper was started; refusals and failures are logged.
    bool open(std::string_view address);

    // Collects helpers that have finished; logs those that failed. Never blocks.
    void reap();

    std::size_t pendingCount() const { return children_.size(); }

    // The program started for an address; tests point it at a harmless stand-in.
    void setLauncher(std::string program) { launcher_ = std::move(program); }

  private:
    std::string launcher_ = "xdg-open";
    std::vector<pid_t> children_;
};

}  // namespace engine::sdl
