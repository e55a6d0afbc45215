#pragma once

#include <cstdint>
#include <memory>

#include "engine/application.hpp"
#include "engine/asset_queue.hpp"
#include "engine/audio.hpp"
#include "engine/handle.hpp"
#include "engine/input.hpp"
#include "engine/main_queue.hpp"
#include "engine/scene.hpp"
#include "engine/task.hpp"
#include "engine/time.hpp"
#include "engine/tween.hpp"

namespace engine {

// The frame loop and everything it owns: the scene, the input, the frame tasks, the tweens, and
// the platform's audio device and application services.
//
// One frame, step(delta), in this order:
//  0. finished assets are handed over (AssetQueue::deliverReady), then what other threads
//     posted to the main queue runs (network answers);
//  1. gather input (queued keys and taps become this frame's);
//  2. advance time (frame 0 is at time 0; later frames add their delta);
//  3. pending start steps;
//  4. one fixed step: tasks waiting for it resume;
//  5. pointer presses and releases are dispatched to widgets (keys are readable through Input
//     from here on);
//  6. per-frame updates;
//  7. frame tasks whose wait is over resume;
//  8. tweens advance and run their completions;
//  9. deferred destroys are carried out.
// Drawing, if any, is the backend's, after step(). Every callback runs in a guard: an exception
// is logged as an error and the frame goes on.
//
// While a Runtime exists it is the current one, read by Time, Input, Application and the
// widgets; runtimes nest (the newest is current until it is destroyed).
class Selectable;

class Runtime {
  public:
    struct Options {
        // Width / height of the canvas: the canvas is 1080 units wide, its height follows.
        float aspect = 9.0f / 16.0f;
        std::unique_ptr<AudioDevice> audio;                // default: HeadlessAudioDevice
        std::unique_ptr<ApplicationServices> application;  // default: HeadlessApplication
        std::unique_ptr<AssetQueue> assets;                // default: slices on this thread
    };

    Runtime();
    explicit Runtime(Options options);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // The current runtime, or nullptr.
    static Runtime* current();

    Scene& scene() { return *scene_; }
    InputState& input() { return input_; }
    TaskScheduler& tasks() { return tasks_; }
    TweenSystem& tweens() { return tweens_; }
    AudioDevice& audio() { return *audio_; }
    ApplicationServices& application() { return *application_; }
    const FrameClock& clock() const { return clock_; }
    // Where pictures and sounds are made away from the frame.
    AssetQueue& assets() { return *assets_; }
    // Where other threads hand work to the main thread; shared with them (see MainQueue).
    const std::shared_ptr<MainQueue>& mainQueue() const { return mainQueue_; }

    Vec2 canvasSize() const { return scene_->canvasSize(); }
    float aspect() const { return canvasSize().x / canvasSize().y; }

    // Loads the scene (creation steps, then enable notifications).
    void load();
    // Runs one frame whose length is `delta`.
    void step(TimeUnits delta);
    // When the next frame is needed, in game time: the current time when something runs every
    // frame (start steps or destroys pending, an update with work, a task waiting for the next
    // frame or fixed step, a tween, queued input, assets made in slices), else the earliest end
    // of a task's seconds wait, else kNever. A window loop may sleep until then (or an event).
    TimeUnits nextDue() const;

    // Holds the game while an overlay (a full-screen advertisement) shows: only the components in
    // the subtree of `keep` get their updates and resume their frame tasks. Other tasks stand
    // still (a wait for seconds is lengthened by every held frame, so it keeps what was left of
    // it), tweens do not advance and taps reach only widgets in the subtree. A hold begun during
    // a frame applies at once; a release applies from the next frame, so the tap or key that
    // ended the hold is not seen by the game as well. A hold ends by itself when `keep` is
    // destroyed. One hold at a time: a second replaces the first.
    void holdGameExcept(GameObject& keep);
    void releaseGameHold();
    // Whether this frame runs held (a release during it still counts).
    bool gameHeld() const { return frameHeld_; }

    // Set when the application asked to quit (Application::quit).
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }
    // onApplicationQuit to every component, then the scene is torn down. Runs once.
    void shutdown();
    bool shutDown() const { return shutDown_; }

  private:
    void dispatchTaps();
    void updateHover();
    // The subtree that runs in this frame, or nullptr when nothing is held.
    const GameObject* runningOnly() const { return frameHeld_ ? frameKeep_.get() : nullptr; }

    FrameClock clock_;
    InputState input_;
    TaskScheduler tasks_;
    TweenSystem tweens_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<ApplicationServices> application_;
    std::unique_ptr<AssetQueue> assets_;
    std::shared_ptr<MainQueue> mainQueue_ = std::make_shared<MainQueue>();
    std::unique_ptr<Scene> scene_;
    // The widget a press landed on, until its release.
    Handle<Selectable> pressed_;
    Handle<Selectable> hovered_;
    Vec2 pressedAt_{};
    Runtime* previous_ = nullptr;
    bool quitRequested_ = false;
    bool shutDown_ = false;
    Handle<GameObject> holdKeep_;   // the hold asked for
    Handle<GameObject> frameKeep_;  // the hold of this frame
    bool frameHeld_ = false;
};

}  // namespace engine
