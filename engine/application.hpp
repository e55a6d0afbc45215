#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math.hpp"

namespace engine {

// What the application asks of its platform. The window backend implements it with the desktop;
// HeadlessApplication records the calls.
class ApplicationServices {
  public:
    virtual ~ApplicationServices() = default;
    // Asks the application to quit; the frame loop finishes the current frame, then every
    // component gets onApplicationQuit and the scene is torn down.
    virtual void quit() = 0;
    // Opens an address that isWebAddress accepted, without a shell. When no program could open
    // it, `notOpened` is called with the reason, from any thread (Application::openUrl hands it
    // to the main queue).
    using NotOpened = std::function<void(std::string problem)>;
    virtual void openWebAddress(const std::string& url, NotOpened notOpened) = 0;
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual int targetFrameRate() const = 0;
    // false: the screen never dims or sleeps while the game runs.
    virtual void setScreenSleepAllowed(bool allowed) = 0;
};

class HeadlessApplication : public ApplicationServices {
  public:
    void quit() override { ++quitRequests; }
    // Every address is noted; with canOpenAddresses false none opens, as on a desktop without a
    // program for web addresses.
    void openWebAddress(const std::string& url, NotOpened notOpened) override {
        openedAddresses.push_back(url);
        if (!canOpenAddresses && notOpened) {
            notOpened("no program for web addresses");
        }
    }
    void setTargetFrameRate(int fps) override { targetFps = fps; }
    int targetFrameRate() const override { return targetFps; }
    void setScreenSleepAllowed(bool allowed) override { screenSleepAllowed = allowed; }

    int quitRequests = 0;
    std::vector<std::string> openedAddresses;
    bool canOpenAddresses = true;
    int targetFps = 30;
    bool screenSleepAllowed = true;
};

// True for an absolute http://, https:// or appstream:// address (the last names an application
// in the software centre) with a host or id and no whitespace or control characters. Anything
// else is refused before it reaches the platform.
bool isWebAddress(std::string_view url);

// The current runtime's application services, for game code.
struct Application {
    static void quit();
    // Opens the address when isWebAddress accepts it; otherwise logs a warning. Returns whether it
    // was passed on. When no program could open it, the reason is logged as an error and
    // `notOpened` runs, both on the main thread at the start of a later frame.
    static bool openUrl(std::string_view url, std::function<void()> notOpened = {});
    static void setTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();
    static void setScreenSleepAllowed(bool allowed);
    // Width divided by height of the canvas the main camera shows.
    static float cameraAspect();
    static Vec2 canvasSize();
};

}  // namespace engine
