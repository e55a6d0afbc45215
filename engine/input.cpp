#include "engine/input.hpp"

#include "engine/runtime.hpp"

namespace engine {

void InputState::queueKey(Key key) {
    queuedKeys_.push_back(key);
}
void InputState::queueTap(Vec2 canvasPosition) {
    queuedTaps_.push_back(canvasPosition);
}

void InputState::queuePointer(PointerEvent::Phase phase, Vec2 canvasPosition) {
    queuedPointer_.push_back({phase, canvasPosition});
}
void InputState::queueWheel(Vec2 canvasPosition, float notches) {
    queuedWheel_.push_back({canvasPosition, notches});
}
void InputState::queueFocusLost() {
    queuedFocusLost_ = true;
}

void InputState::beginFrame() {
    focusLost_ = queuedFocusLost_;
    queuedFocusLost_ = false;
    for (bool& d : down_) {
        d = false;
    }
    for (Key k : queuedKeys_) {
        if (k < Key::Count) {
            down_[static_cast<int>(k)] = true;
        }
    }
    queuedKeys_.clear();
    taps_.swap(queuedTaps_);
    queuedTaps_.clear();
    pointer_.swap(queuedPointer_);
    queuedPointer_.clear();
    wheel_.swap(queuedWheel_);
    queuedWheel_.clear();
}

bool InputState::keyDown(Key key) const {
    return key < Key::Count && down_[static_cast<int>(key)];
}

bool Input::keyDown(Key key) {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr && runtime->input().keyDown(key);
}

bool Input::focusLost() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr && runtime->input().focusLost();
}

}  // namespace engine
