/*
 * Static functions that game code calls without holding a runtime: each looks up
 * Runtime::current() at the time of the call and passes the request to that runtime or to its
 * application services. With no current runtime, setters and quit do nothing, openUrl returns
 * false and getters give fixed defaults. openUrl alone filters its input first, through
 * isWebAddress, and its answer comes back later through the main queue.
 */
#include "engine/application.hpp"

#include <memory>
#include <string>
#include <utility>

#include "engine/log.hpp"
#include "engine/main_queue.hpp"
#include "engine/runtime.hpp"

namespace engine {

bool isWebAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else if (url.starts_with("appstream://")) {
        // A software centre's page of an application: the id follows the scheme.
        rest = url.substr(12);
    } else {
        return false;
    }
    for (char c : url) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // non-ASCII address would be refused.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7f) {
            return false;
        }
    }
    // A host must follow the scheme.
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    return !host.empty() && host.front() != '@' && host.front() != ':';
}

void Application::quit() {
    if (Runtime* runtime = Runtime::current()) {
        runtime->requestQuit();
        runtime->application().quit();
    }
}

bool Application::openUrl(std::string_view url, std::function<void()> notOpened) {
    if (!isWebAddress(url)) {
        std::string shown;
        // At most 200 bytes are logged, with control characters replaced, so a refused address
        // cannot break up or flood the log.
        for (char c : url.substr(0, 200)) {
            const auto u = static_cast<unsigned char>(c);
            shown += (u < 0x20 || u == 0x7f) ? '?' : c;
        }
        logWarning("refused to open a non-web address: " + shown);
        return false;
    }
    Runtime* runtime = Runtime::current();
    if (runtime == nullptr) {
        return false;
    }
    // The platform may answer from another thread; the answer runs on the main thread.
    std::weak_ptr<MainQueue> queue = runtime->mainQueue();
    // The queue is held weakly: an answer that arrives after the queue has gone is dropped, and
    // notOpened then never runs. A true result means only that the address was handed over.
    runtime->application().openWebAddress(
        std::string(url), [queue, notOpened = std::move(notOpened)](std::string problem) {
            if (const std::shared_ptr<MainQueue> live = queue.lock()) {
                live->post([notOpened, problem = std::move(problem)] {
                    logError(problem);
                    if (notOpened) {
                        notOpened();
                    }
                });
            }
        });
    return true;
}

void Application::setTargetFrameRate(int framesPerSecond) {
    if (Runtime* runtime = Runtime::current()) {
        runtime->application().setTargetFrameRate(framesPerSecond);
    }
}

int Application::targetFrameRate() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->application().targetFrameRate() : 30;
}

void Application::setScreenSleepAllowed(bool allowed) {
    if (Runtime* runtime = Runtime::current()) {
        runtime->application().setScreenSleepAllowed(allowed);
    }
}

float Application::cameraAspect() {
    Runtime* runtime = Runtime::current();
    // The same shape as canvasSize's default: 1080 / 1920 = 9 / 16 = 0.5625.
    return runtime != nullptr ? runtime->aspect() : 9.0f / 16.0f;
}

Vec2 Application::canvasSize() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->canvasSize() : Vec2{1080.0f, 1920.0f};
}

}  // namespace engine
