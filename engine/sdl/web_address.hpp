#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::sdl {

// True for an absolute http://, https:// or appstream:// address with a host (an application id
// for appstream) and no spaces or control characters. Everything else (file:, javascript:, relative
// paths, option-like text) is refused.
bool isOpenableWebAddress(std::string_view address);

// The desktop's program for web addresses, `name` looked up in the absolute folders of `path`
// (a PATH value), or an empty string when none of them has it as an executable file.
std::string findProgram(std::string_view name, std::string_view path);

// Opens web addresses with the desktop's own opener, and tells when none could.
//
// On the desktop the opener is xdg-open, found in PATH and started without a shell (the address
// is its only argument, so it can never be read as a command). A worker thread waits for it to
// exit: xdg-open exits with a failure status when no program takes the address. (SDL_OpenURL
// cannot say so: it reports success once it has forked.) An opener still running after
// kWatchSeconds has handed the address to a program that stays in the foreground and counts as
// opened; it is still reaped when it exits. In the browser build SDL_OpenURL opens a new page.
//
// A failure (no opener, one that could not start or exited with a failure status) is reported
// to the `notOpened` given with the address, with the reason: at once when it is known at once,
// else from the worker thread.
class WebAddressOpener {
  public:
    // Stands in for the desktop's opener in tests: opens one address, returning 0 on success
    // (SDL_OpenURL's contract).
    using OpenFunction = std::function<int(const char*)>;
    using NotOpened = std::function<void(std::string problem)>;
    static constexpr int kWatchSeconds = 20;

    WebAddressOpener() = default;
    WebAddressOpener(const WebAddressOpener&) = delete;
    WebAddressOpener& operator=(const WebAddressOpener&) = delete;
    // Stops watching (without waiting for openers still running) and joins the worker.
    ~WebAddressOpener();

    // Returns true when the address was handed to an opener; refusals (not a web address) are
    // logged as a warning and report nothing.
    bool open(std::string_view address, NotOpened notOpened = {});

    void setOpenFunction(OpenFunction open) { open_ = std::move(open); }

  private:
    struct Child {
        int pid = 0;
        std::string address;
        NotOpened notOpened;
        std::chrono::steady_clock::time_point started;
        bool decided = false;  // watched long enough: counted as opened, only reaped from now
    };

    // Starts the desktop's opener for `url`; false (reported) when there is none or it failed.
    bool startOpener(const std::string& url, NotOpened& notOpened);
    void watch();

    OpenFunction open_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Child> children_;  // guarded by mutex_
    bool stopping_ = false;        // guarded by mutex_
    std::thread worker_;           // started with the first opener
};

}  // namespace engine::sdl
