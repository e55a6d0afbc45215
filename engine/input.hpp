#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"

namespace engine {

// Escape is the device's back key. The arrows, Tab, BackTab (Shift+Tab), Enter and Space come
// from a keyboard and move and press a cursor; PageUp, PageDown, Home and End scroll lists.
enum class Key : std::uint8_t {
    Escape,
    L,
    Left,
    Right,
    Up,
    Down,
    Tab,
    BackTab,
    Enter,
    Space,
    PageUp,
    PageDown,
    Home,
    End,
    Count
};

// One step of a pointer (a held mouse button or a finger) in canvas units, y up: it goes down,
// moves while held, and goes up. Taps are reported on their own, on release.
struct PointerEvent {
    enum class Phase : std::uint8_t { Down, Move, Up };
    Phase phase = Phase::Down;
    Vec2 position;
};

// A turn of the mouse wheel over `position`: `notches` > 0 away from the player (scrolls a list
// back towards its start).
struct WheelEvent {
    Vec2 position;
    float notches = 0.0f;
};

// The input of one runtime. A backend (or a test) queues events at any time; the frame loop's
// first phase makes them this frame's input: keys read as "went down this frame" during the
// frame, taps are dispatched to widgets in the tap phase. Tap positions are canvas units, y up.
class InputState {
  public:
    void queueKey(Key key);
    void queueTap(Vec2 canvasPosition);
    void queuePointer(PointerEvent::Phase phase, Vec2 canvasPosition);
    void queueWheel(Vec2 canvasPosition, float notches);
    // The window was hidden, minimised or lost the keyboard focus.
    void queueFocusLost();

    // Frame phase: the queued events become this frame's, the previous frame's are dropped.
    void beginFrame();
    // Events wait for the next frame.
    bool queued() const { return !queuedKeys_.empty() || !queuedTaps_.empty(); }
    bool keyDown(Key key) const;
    const std::vector<Vec2>& taps() const { return taps_; }
    const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
    const std::vector<WheelEvent>& wheelEvents() const { return wheel_; }
    bool focusLost() const { return focusLost_; }

  private:
    std::vector<Key> queuedKeys_;
    std::vector<Vec2> queuedTaps_;
    std::vector<Vec2> taps_;
    std::vector<PointerEvent> queuedPointer_;
    std::vector<PointerEvent> pointer_;
    std::vector<WheelEvent> queuedWheel_;
    std::vector<WheelEvent> wheel_;
    bool down_[static_cast<int>(Key::Count)] = {};
    bool queuedFocusLost_ = false;
    bool focusLost_ = false;
};

// Reads the current runtime's input; false outside a frame loop.
struct Input {
    static bool keyDown(Key key);
    // True during the frame after the window was hidden, minimised or lost the focus.
    static bool focusLost();
};

}  // namespace engine
