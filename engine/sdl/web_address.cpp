/*
 * Checks that a string is an acceptable web address, hands it to an opener and follows up on how
 * that opener ended. An address that passes goes to the injected open function if one is set,
 * otherwise to SDL in the browser build or to a spawned process on the desktop. Spawned processes
 * join a list shared, under one mutex, with a single worker thread that polls them, reports early
 * failures through their callbacks and reaps them. The destructor stops and joins that worker.
 */
#include "engine/sdl/web_address.hpp"

#include <SDL.h>

#if !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "engine/log.hpp"

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace engine::sdl {
namespace {

bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

#if !defined(__EMSCRIPTEN__)
constexpr const char* kOpenerName = "xdg-open";

// How an opener's exit reads in a log line.
std::string describeExit(int status) {
    // The exit code can be read from `status` after WIFEXITED holds, and the signal number after
    // WIFSIGNALED, hence the order of test and use.
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "ended";
}
#endif

}  // namespace

bool isOpenableWebAddress(std::string_view address) {
    std::string_view rest;
    if (startsWithIgnoreCase(address, "https://")) {
        rest = address.substr(8);
    } else if (startsWithIgnoreCase(address, "http://")) {
        rest = address.substr(7);
    } else if (startsWithIgnoreCase(address, "appstream://")) {
        rest = address.substr(12);
    } else {
        return false;
    }
    // The limit counts bytes of the whole address, scheme included.
    if (address.size() > 4096) {
        return false;
    }
    for (char c : address) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return false;
        }
    }
    // The host part ends at the first '/', '?' or '#'; it must not be empty.
    const std::size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    return !authority.empty() && authority.front() != ':';
}

std::string findProgram(std::string_view name, std::string_view path) {
#if defined(__EMSCRIPTEN__)
    (void)name;
    (void)path;
    return {};
#else
    while (!path.empty()) {
        const std::size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        // Moves on before the folder is judged, so the `continue` below cannot loop for ever. With
        // "/usr/bin:bin:/opt/" the folders tried are "/usr/bin" and "/opt/"; "bin" is skipped.
        path = colon == std::string_view::npos ? std::string_view() : path.substr(colon + 1);
        // Relative entries (and the empty one, the current folder) would make the program
        // depend on where the game was started from.
        if (folder.empty() || folder.front() != '/') {
            continue;
        }
        std::string candidate(folder);
        if (candidate.back() != '/') {
            candidate += '/';
        }
        candidate += name;
        struct stat info {};
        // Directories can carry the execute permission too, so access() alone would accept a
        // folder of that name.
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
#endif
}

WebAddressOpener::~WebAddressOpener() {
    {
        // Setting the flag under the mutex keeps the worker from missing it between testing its
        // wait condition and going to sleep. The lock must be gone before join(), because the
        // worker needs it to leave its loop.
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool WebAddressOpener::open(std::string_view address, NotOpened notOpened) {
    if (!isOpenableWebAddress(address)) {
        logWarning("refused to open an address that is not http, https or appstream: '" +
                   std::string(address.substr(0, 200)) + "'");
        return false;
    }
    const std::string url(address);
    // An injected function is judged by its return value at once; no process or worker is
    // involved.
    if (open_) {
        if (open_(url.c_str()) != 0) {
            if (notOpened) {
                notOpened("could not open " + url + ": refused");
            }
            return false;
        }
        logInfo("opening " + url);
        return true;
    }
    return startOpener(url, notOpened);
}

bool WebAddressOpener::startOpener(const std::string& url, NotOpened& notOpened) {
    const auto fail = [&](const std::string& problem) {
        if (notOpened) {
            notOpened(problem);
        }
        return false;
    };
#if defined(__EMSCRIPTEN__)
    if (SDL_OpenURL(url.c_str()) != 0) {
        return fail("could not open " + url + ": " + SDL_GetError());
    }
    logInfo("opening " + url);
    return true;
#else
    // getenv returns null for an unset variable, which must not be turned into a string_view.
    const char* pathVariable = std::getenv("PATH");
    const std::string program =
        findProgram(kOpenerName, pathVariable != nullptr ? pathVariable : "");
    if (program.empty()) {
        return fail("could not open " + url + ": no " + kOpenerName +
                    " in PATH (the xdg-utils package has it)");
    }
    // The opener reads nothing from the game's terminal; its messages go to the game's stderr.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // argv takes pointers to mutable characters, so the strings are copied; they must outlive the
    // spawn call.
    std::string programArgument = program;
    std::string urlArgument = url;
    char* argv[] = {programArgument.data(), urlArgument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns the error number itself instead of setting errno.
    const int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return fail("could not open " + url + ": " + program + " did not start (" +
                    std::to_string(error) + ")");
    }
    logInfo("opening " + url + " with " + program);
    {
        // The callback is moved away here, after the last path that could call `fail`. A worker
        // started under this lock waits at the top of watch() until the child is listed.
        const std::lock_guard lock(mutex_);
        children_.push_back({pid, url, std::move(notOpened), std::chrono::steady_clock::now()});
        if (!worker_.joinable()) {
            worker_ = std::thread([this] { watch(); });
        }
    }
    wake_.notify_all();
    return true;
#endif
}

void WebAddressOpener::watch() {
#if !defined(__EMSCRIPTEN__)
    using namespace std::chrono;
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        std::vector<std::pair<NotOpened, std::string>> failures;
        const auto now = steady_clock::now();
        for (auto child = children_.begin(); child != children_.end();) {
            int status = 0;
            // WNOHANG makes this return 0 for a running child; a blocking wait would hold the
            // mutex and stall open().
            const pid_t done = waitpid(child->pid, &status, WNOHANG);
            if (done == 0) {
                // Dropping the callback settles the verdict: a failure exit after 5 seconds is
                // reported, one after 25 is just reaped.
                if (!child->decided && now - child->started >= seconds(kWatchSeconds)) {
                    child->decided = true;
                    child->notOpened = {};
                }
                ++child;
                continue;
            }
            if (done == child->pid && !child->decided && child->notOpened &&
                !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
                failures.emplace_back(std::move(child->notOpened),
                                      "could not open " + child->address + ": " + kOpenerName +
                                          " " + describeExit(status));
            }
            // Exited, or (-1) no longer ours to wait for: nothing more to learn.
            child = children_.erase(child);
        }
        if (!failures.empty()) {
            // Callbacks run unlocked, so one that calls open() again does not deadlock on the
            // mutex.
            lock.unlock();
            for (auto& [notOpened, problem] : failures) {
                notOpened(std::move(problem));
            }
            lock.lock();
            continue;  // children may have come meanwhile
        }
        if (children_.empty()) {
            wake_.wait(lock, [this] { return stopping_ || !children_.empty(); });
            continue;
        }
        // Openers still being judged are looked at often; those counted as opened (a browser
        // in the foreground, perhaps for hours) only now and then, to be reaped.
        const bool judging = std::any_of(children_.begin(), children_.end(),
                                         [](const Child& child) { return !child.decided; });
        // Only this thread removes children, so a changed count during the wait means a new one
        // has arrived and needs looking at.
        const std::size_t count = children_.size();
        wake_.wait_for(lock, judging ? milliseconds(50) : seconds(1),
                       [this, count] { return stopping_ || children_.size() != count; });
    }
#endif
}

}  // namespace engine::sdl
