#include "engine/input.hpp"

#include "engine/runtime.hpp"

namespace engine {

void InputState::queueKey(Key key) {
    queuedKeys_.push_back(key);
}

void InputState::queueTap(Vec2 canvasPosition) {
    queuePress(canvasPosition, true);
    queueRelease(canvasPosition, true);
}

void InputState::queuePress(Vec2 canvasPosition, bool touch) {
    queuedPointer_.push_back({PointerEvent::Kind::Press, canvasPosition, touch});
}

void InputState::queueRelease(Vec2 canvasPosition, bool touch) {
    queuedPointer_.push_back({PointerEvent::Kind::Release, canvasPosition, touch});
}

void InputState::queueMove(Vec2 canvasPosition) {
    if (!queuedPointer_.empty() && queuedPointer_.back().kind == PointerEvent::Kind::Move) {
        queuedPointer_.back().position = canvasPosition;
        return;
    }
    queuedPointer_.push_back({PointerEvent::Kind::Move, canvasPosition, false});
}

void InputState::queueLeave() {
    queuedPointer_.push_back({PointerEvent::Kind::Leave, {}, false});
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
    pointer_.swap(queuedPointer_);
    queuedPointer_.clear();
    for (const PointerEvent& e : pointer_) {
        if (e.kind == PointerEvent::Kind::Leave || e.touch) {
            hover_.reset();
        } else {
            hover_ = e.position;
        }
    }
}

bool InputState::keyDown(Key key) const {
    return key < Key::Count && down_[static_cast<int>(key)];
}

bool Input::keyDown(Key key) {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr && runtime->input().keyDown(key);
}

std::optional<Vec2> Input::hoverPosition() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->input().hoverPosition() : std::nullopt;
}

bool Input::focusLost() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr && runtime->input().focusLost();
}

}  // namespace engine
