#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/application.hpp"
#include "engine/sdl/web_address.hpp"

namespace engine::sdl {

// The application services of the desktop: quit requests are noted for the frame loop, web
// addresses open in the desktop's browser (xdg-open, no shell; WebAddressOpener tells when none
// could), the target frame rate paces the window loop, and screen sleep maps to SDL's screen saver
// switch.
class SdlApplication : public ApplicationServices {
  public:
    static constexpr int kDefaultFrameRate = 30;
    static constexpr int kMinFrameRate = 1;
    static constexpr int kMaxFrameRate = 240;

    void quit() override { quitRequested_ = true; }
    void openWebAddress(const std::string& url, NotOpened notOpened) override {
        opener_.open(url, std::move(notOpened));
    }
    // Values outside 1..240 (-1, "as fast as possible", included) become 30: a desktop window
    // never spins without a cap.
    void setTargetFrameRate(int framesPerSecond) override;
    int targetFrameRate() const override { return frameRate_; }
    void setScreenSleepAllowed(bool allowed) override;

    bool quitRequested() const { return quitRequested_; }
    bool screenSleepAllowed() const { return sleepAllowed_; }
    WebAddressOpener& opener() { return opener_; }
    // Also hears every change of the screen sleep switch (a page keeps its screen awake itself).
    void onScreenSleepChanged(std::function<void(bool allowed)> listener) {
        sleepListener_ = std::move(listener);
    }

  private:
    bool quitRequested_ = false;
    int frameRate_ = kDefaultFrameRate;
    bool sleepAllowed_ = true;
    WebAddressOpener opener_;
    std::function<void(bool)> sleepListener_;
};

}  // namespace engine::sdl
