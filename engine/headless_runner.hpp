#pragma once

#include <cstdint>
#include <string_view>

#include "engine/application.hpp"
#include "engine/audio.hpp"
#include "engine/runtime.hpp"

namespace engine {

// The frame loop without a window, for tests: fixed frames of 1/30 s, injected taps and keys,
// the scene read directly, recorded audio and application calls.
//
//   HeadlessRunner run;            // canvas 1080 x 1920
//   buildMyScene(run.scene());
//   run.load();
//   run.tap({540, 960});
//   run.step();                    // frame 0
class HeadlessRunner {
  public:
    explicit HeadlessRunner(float aspect = 9.0f / 16.0f);

    Runtime& runtime() { return runtime_; }
    Scene& scene() { return runtime_.scene(); }
    HeadlessAudioDevice& audio() { return *audio_; }
    HeadlessApplication& application() { return *application_; }

    void load() { runtime_.load(); }
    // Runs `frames` frames; stops early when the application asked to quit (then shuts down).
    void step(int frames = 1);
    // Runs frames until `frame` is the last frame run.
    void runUntilFrame(std::int64_t frame);
    std::int64_t frame() const { return runtime_.clock().frame; }

    // Queued for the next frame.
    void tap(Vec2 canvasPosition) { runtime_.input().queueTap(canvasPosition); }
    // Taps the centre of the object at `path`; false when there is no such object or rectangle.
    bool tap(std::string_view path);
    void key(Key key) { runtime_.input().queueKey(key); }
    // The window lost the focus (or was hidden), for the next frame.
    void focusLost() { runtime_.input().queueFocusLost(); }

    void quit() { runtime_.shutdown(); }

  private:
    HeadlessAudioDevice* audio_;
    HeadlessApplication* application_;
    Runtime runtime_;
};

}  // namespace engine
