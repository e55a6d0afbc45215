#pragma once

#include <string>
#include <string_view>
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
    // Opens an address that isWebAddress accepted, without a shell.
    virtual void openWebAddress(const std::string& url) = 0;
    virtual void setTargetFrameRate(int framesPerSecond) = 0;
    virtual int targetFrameRate() const = 0;
    // false: the screen never dims or sleeps while the game runs.
    virtual void setScreenSleepAllowed(bool allowed) = 0;
};

class HeadlessApplication : public ApplicationServices {
  public:
    void quit() override { ++quitRequests; }
    void openWebAddress(const std::string& url) override { openedAddresses.push_back(url); }
    void setTargetFrameRate(int fps) override { targetFps = fps; }
    int targetFrameRate() const override { return targetFps; }
    void setScreenSleepAllowed(bool allowed) override { screenSleepAllowed = allowed; }

    int quitRequests = 0;
    std::vector<std::string> openedAddresses;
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
    // was passed on.
    static bool openUrl(std::string_view url);
    static void setTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();
    static void setScreenSleepAllowed(bool allowed);
    // Width divided by height of the canvas the main camera shows.
    static float cameraAspect();
    static Vec2 canvasSize();
};

}  // namespace engine
