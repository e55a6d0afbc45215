/*
 * Opens web addresses by starting a launcher program and collects its exit status later. open()
 * checks the address, spawns the launcher and stores the process id in children_. reap(), run at
 * each open() and on destruction, polls those ids without blocking and logs launches that failed.
 */
#include "engine/sdl/web_address.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "engine/log.hpp"

extern char** environ;

namespace engine::sdl {

WebAddressOpener::~WebAddressOpener() {
    // The browser helper normally hands off and exits at once; do not wait for a slow one.
    reap();
}

bool WebAddressOpener::open(std::string_view address) {
    reap();
    if (!isOpenableWebAddress(address)) {
        logWarning("refused to open a web address that is not http or https: '" +
                   std::string(address.substr(0, 200)) + "'");
        return false;
    }
    std::string program = launcher_;
    std::string url(address);
    // argv takes pointers to writable characters, hence the local copies. The address is a single
    // argument, with no shell to split it.
    char* argv[] = {program.data(), url.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawnp returns the error number itself, so errno is not consulted.
    if (err != 0) {
        logError("could not start " + program + " to open " + url + ": " + std::strerror(err));
        return false;
    }
    children_.push_back(pid);
    logInfo("opening " + url);
    return true;
}

void WebAddressOpener::reap() {
    // The index moves on only past a child that is still running; erasing an entry brings the next
    // one to the same index.
    for (std::size_t i = 0; i < children_.size();) {
        int status = 0;
        const pid_t done = waitpid(children_[i], &status, WNOHANG);
        if (done == 0) {
            ++i;
            continue;
        }
        // An interrupted wait is tried again for the same child. Other errors fall through and
        // drop the entry.
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done > 0) {
            // 127 is the customary exit status for a program that could not be executed.
            if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
                logError(launcher_ + " could not be run to open a web address");
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                logWarning(launcher_ + " failed to open a web address (status " +
                           std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
            }
        }
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace engine::sdl
