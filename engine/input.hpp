#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/math.hpp"

namespace engine {

// Escape is the device's back key. The arrows, Tab, BackTab (Shift+Tab), Enter and Space come
// from a keyboard and move and press a cursor.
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
    Count
};

// One pointer event: a mouse button or a finger going down or up, or a mouse moving.
struct PointerEvent {
    enum class Kind : std::uint8_t { Press, Move, Release, Leave };
    Kind kind = Kind::Move;
    Vec2 position{};
    // A finger rather than a mouse: it leaves no hover position behind.
    bool touch = false;
};

// The input of one runtime. A backend (or a test) queues events at any time; the frame loop's
// first phase makes them this frame's input: keys read as "went down this frame" during the
// frame, pointer events are dispatched to widgets in the tap phase. A widget fires when a press
// and its release both land on it. Positions are canvas units, y up.
class InputState {
  public:
    void queueKey(Key key);
    // A press and its release at one place, as a finger taps (it leaves no hover behind).
    void queueTap(Vec2 canvasPosition);
    void queuePress(Vec2 canvasPosition, bool touch = false);
    void queueRelease(Vec2 canvasPosition, bool touch = false);
    // A mouse moving over the canvas; moves queued one after another keep only the last.
    void queueMove(Vec2 canvasPosition);
    // The mouse left the canvas: there is no hover position any more.
    void queueLeave();
    // The window was hidden, minimised or lost the keyboard focus.
    void queueFocusLost();

    // Frame phase: the queued events become this frame's, the previous frame's are dropped.
    void beginFrame();
    // Events wait for the next frame.
    bool queued() const { return !queuedKeys_.empty() || !queuedPointer_.empty(); }
    bool keyDown(Key key) const;
    const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
    // Where the mouse is over the canvas after this frame's events, if known.
    std::optional<Vec2> hoverPosition() const { return hover_; }
    bool focusLost() const { return focusLost_; }

  private:
    std::vector<Key> queuedKeys_;
    std::vector<PointerEvent> queuedPointer_;
    std::vector<PointerEvent> pointer_;
    std::optional<Vec2> hover_;
    bool down_[static_cast<int>(Key::Count)] = {};
    bool queuedFocusLost_ = false;
    bool focusLost_ = false;
};

// Reads the current runtime's input; false (or nothing) outside a frame loop.
struct Input {
    static bool keyDown(Key key);
    static std::optional<Vec2> hoverPosition();
    // True during the frame after the window was hidden, minimised or lost the focus.
    static bool focusLost();
};

}  // namespace engine
