#include "engine/runtime.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/guard.hpp"
#include "engine/hit_test.hpp"
#include "engine/selectable.hpp"

namespace engine {

namespace {
Runtime* currentRuntime = nullptr;
}

Runtime::Runtime() : Runtime(Options{}) {}

Runtime::Runtime(Options options)
    : audio_(std::move(options.audio)),
      application_(std::move(options.application)),
      assets_(std::move(options.assets)) {
    if (!audio_) {
        audio_ = std::make_unique<HeadlessAudioDevice>();
    }
    if (!application_) {
        application_ = std::make_unique<HeadlessApplication>();
    }
    if (!assets_) {
        assets_ = std::make_unique<AssetQueue>();
    }
    tasks_.setClock(&clock_);
    tweens_.setClock(&clock_);
    scene_ = std::make_unique<Scene>(*this);
    const float aspect = options.aspect > 0.0f ? options.aspect : 9.0f / 16.0f;
    scene_->setCanvasSize({1080.0f, std::round(1080.0f / aspect)});
    previous_ = currentRuntime;
    currentRuntime = this;
}

Runtime::~Runtime() {
    // Components may still use the runtime in their last callbacks.
    scene_->teardown();
    tasks_.stopEverything();
    tweens_.clear();
    scene_.reset();
    if (currentRuntime == this) {
        currentRuntime = previous_;
    }
}

Runtime* Runtime::current() {
    return currentRuntime;
}

void Runtime::load() {
    scene_->load();
}

void Runtime::step(TimeUnits delta) {
    if (shutDown_) {
        return;
    }
    if (!scene_->loaded()) {
        scene_->load();
    }
    // A hold asked for since the last frame (or still standing) applies to the whole frame.
    frameHeld_ = holdKeep_.live();
    frameKeep_ = frameHeld_ ? holdKeep_ : Handle<GameObject>();
    // 0. assets; 1. input; 2. time.
    assets_->deliverReady();
    mainQueue_->runReady();
    input_.beginFrame();
    ++clock_.frame;
    clock_.now = clock_.frame == 0 ? 0 : clock_.now + delta;
    clock_.delta = delta;
    // 3. start steps; 4. fixed step; 5. taps; 6. updates; 7. tasks; 8. tweens; 9. destroys.
    scene_->runPendingStarts();
    tasks_.runFixedStep(runningOnly());
    dispatchTaps();
    scene_->runUpdates(runningOnly());
    tasks_.runFramePhase(runningOnly());
    if (!frameHeld_) {
        tweens_.advance(delta);
    }
    scene_->runDestroys();
    updateHover();
    audio_->advance(secondsFromUnits(delta));
}

void Runtime::updateHover() {
    // What the mouse rests over once the frame has settled what is shown; a finger leaves no
    // hover position, so touch screens never see a hover look.
    Selectable* now = nullptr;
    if (const std::optional<Vec2> at = input_.hoverPosition()) {
        now = findTapTarget(*scene_, *at);
        if (now != nullptr && (!now->hoverable() || !runsWhile(runningOnly(), *now))) {
            now = nullptr;
        }
    }
    Selectable* before = hovered_.get();
    if (before == now) {
        return;
    }
    if (before != nullptr) {
        before->setHovered(false);
    }
    if (now != nullptr) {
        now->setHovered(true);
    }
    hovered_ = Handle<Selectable>(now);
}

TimeUnits Runtime::nextDue() const {
    const TimeUnits now = clock_.now;
    const bool slicing = assets_->mode() == AssetQueue::Mode::Slices && !assets_->idle();
    // While the game is held, what stands still does not call for frames.
    const GameObject* only = holdKeep_.get();
    if (!scene_->loaded() || shutDown_ || input_.queued() || slicing || !mainQueue_->empty() ||
        scene_->needsNextFrame(only) || (only == nullptr && tweens_.runningCount() > 0)) {
        return now;
    }
    TimeUnits due = tasks_.nextDue(now, only);
    if (const std::optional<double> audio = audio_->secondsUntilAdvance()) {
        due = std::min(due, now + unitsFromSeconds(*audio));
    }
    return due;
}

void Runtime::dispatchTaps() {
    // A press that travels this far (canvas units) is a drag, not a tap.
    constexpr float kDragSlop = 40.0f;
    for (const PointerEvent& e : input_.pointerEvents()) {
        switch (e.phase) {
            case PointerEvent::Phase::Down:
                if (Selectable* held = pressed_.get()) {
                    held->setHeld(false);  // a second press replaces the first
                }
                pressed_ = Handle<Selectable>(findTapTarget(*scene_, e.position));
                pressedAt_ = e.position;
                // While the frame is held, only the subtree that runs takes presses.
                if (pressed_ && !runsWhile(runningOnly(), *pressed_.get())) {
                    pressed_.reset();
                }
                if (Selectable* target = pressed_.get()) {
                    target->setHeld(true);
                }
                break;
            case PointerEvent::Phase::Move:
                if (Selectable* held = pressed_.get(); held != nullptr && held->held()) {
                    const Vec2 d = e.position - pressedAt_;
                    if (d.x * d.x + d.y * d.y > kDragSlop * kDragSlop) {
                        held->setHeld(false);  // dragged: its release fires nothing
                    } else {
                        // A held widget looks pressed only while the pointer is over it.
                        held->setPressed(findTapTarget(*scene_, e.position) == held);
                    }
                }
                break;
            case PointerEvent::Phase::Up: {
                Selectable* held = pressed_.get();
                pressed_.reset();
                if (held == nullptr || !held->held()) {
                    break;
                }
                held->setHeld(false);
                // Only a release near the press, over the widget that was pressed, fires it.
                const Vec2 d = e.position - pressedAt_;
                if (d.x * d.x + d.y * d.y <= kDragSlop * kDragSlop &&
                    findTapTarget(*scene_, e.position) == held && runsWhile(runningOnly(), *held)) {
                    detail::guarded("tap", held, [held] { held->tap(); });
                }
                break;
            }
            case PointerEvent::Phase::Leave:
                break;
        }
    }
}

void Runtime::holdGameExcept(GameObject& keep) {
    holdKeep_ = Handle<GameObject>(&keep);
    frameKeep_ = holdKeep_;
    frameHeld_ = true;
}

void Runtime::releaseGameHold() {
    holdKeep_ = {};
}

void Runtime::shutdown() {
    if (shutDown_) {
        return;
    }
    shutDown_ = true;
    scene_->sendApplicationQuit();
    scene_->teardown();
    tasks_.stopEverything();
    tweens_.clear();
}

}  // namespace engine
