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
    // it, `notOpened` (if any) runs later on the main thread, in deliverReady().
    virtual void openWebAddress(const std::string& url, std::function<void()> notOpened) = 0;
    // Step 0 of each frame: what the platform finished since the last frame is reported (the
    // `notOpened` of an address no program could open runs here).
    virtual void deliverReady() {}
    // deliverReady() has something to report: a still window runs a frame for it.
    virtual bool hasReady() const { return false; }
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
    void openWebAddress(const std::string& url, std::function<void()> notOpened) override {
        openedAddresses.push_back(url);
        if (!canOpenAddresses && notOpened) {
            notOpened_.push_back(std::move(notOpened));
        }
    }
    void deliverReady() override {
        std::vector<std::function<void()>> ready = std::move(notOpened_);
        notOpened_.clear();
        for (const auto& report : ready) {
            report();
        }
    }
    bool hasReady() const override { return !notOpened_.empty(); }
    void setTargetFrameRate(int fps) override { targetFps = fps; }
    int targetFrameRate() const override { return targetFps; }
    void setScreenSleepAllowed(bool allowed) override { screenSleepAllowed = allowed; }

    int quitRequests = 0;
    std::vector<std::string> openedAddresses;
    bool canOpenAddresses = true;
    int targetFps = 30;
    bool screenSleepAllowed = true;

  private:
    std::vector<std::function<void()>> notOpened_;
};

// True for an absolute http://, https:// or appstream:// address (the last names an application
// in the software centre) with a host or id and no whitespace or control characters. Anything
// else is refused before it reaches the platform.
bool isWebAddress(std::string_view url);

// The current runtime's application services, for game code.
struct Application {
    static void quit();
    // Opens the address when isWebAddress accepts it; otherwise logs a warning. Returns whether it
    // was passed on. `notOpened` runs in a later frame when no program could open it.
    static bool openUrl(std::string_view url, std::function<void()> notOpened = {});
    static void setTargetFrameRate(int framesPerSecond);
    static int targetFrameRate();
    static void setScreenSleepAllowed(bool allowed);
    // Width divided by height of the canvas the main camera shows.
    static float cameraAspect();
    static Vec2 canvasSize();
};

}  // namespace engine
