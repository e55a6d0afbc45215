/*
 * Buffers input as it arrives and hands it out one frame at a time. The queue calls only fill the
 * queued members; beginFrame() moves those into the members the getters read, so an event queued
 * during a frame shows up in the next one. The static Input calls forward to the current runtime's
 * state, if there is one.
 */
#include "engine/input.hpp"

#include "engine/runtime.hpp"

namespace engine {

void InputState::queueKey(Key key) {
    queuedKeys_.push_back(key);
}
void InputState::queueTap(Vec2 canvasPosition) {
    queuePointer(PointerEvent::Phase::Down, canvasPosition, true);
    queuePointer(PointerEvent::Phase::Up, canvasPosition, true);
}

void InputState::queuePointer(PointerEvent::Phase phase, Vec2 canvasPosition, bool touch) {
    // Only neighbouring moves of the same pointer kind merge, so Down, Move a, Move b, Up becomes
    // Down, Move b, Up and presses keep their order.
    if (phase == PointerEvent::Phase::Move && !queuedPointer_.empty() &&
        queuedPointer_.back().phase == PointerEvent::Phase::Move &&
        queuedPointer_.back().touch == touch) {
        queuedPointer_.back().position = canvasPosition;
        return;
    }
    queuedPointer_.push_back({phase, canvasPosition, touch});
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
    // After the swap the queue holds the previous frame's events, which the clear drops.
    pointer_.swap(queuedPointer_);
    queuedPointer_.clear();
    // The last event decides; a frame without pointer events keeps the earlier hover.
    for (const PointerEvent& e : pointer_) {
        if (e.phase == PointerEvent::Phase::Leave || e.touch) {
            hover_.reset();
        } else {
            hover_ = e.position;
        }
    }
    wheel_.swap(queuedWheel_);
    queuedWheel_.clear();
    text_.swap(queuedText_);
    queuedText_.clear();
}

void InputState::queueText(std::string_view utf8) {
    // A runaway stream of text (a stuck key repeating) is not kept without bound.
    constexpr std::size_t kMostQueued = 4096;
    // A piece is taken whole or not at all: with 4090 bytes queued, 6 more fit but 7 are dropped.
    if (queuedText_.size() + utf8.size() <= kMostQueued) {
        queuedText_.append(utf8);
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

std::string Input::typedText() {
    Runtime* runtime = Runtime::current();
    return runtime != nullptr ? runtime->input().typedText() : std::string();
}

}  // namespace engine
