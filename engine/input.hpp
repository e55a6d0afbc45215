#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    Backspace,
    // The undo command: Ctrl+Z, or U.
    Undo,
    Count
};

// One step of a pointer in canvas units, y up: a mouse button or a finger goes down, the
// pointer moves (a mouse also while no button is held: the hover position), goes up, or the
// mouse leaves the canvas. A widget fires when a press and its release both land on it.
struct PointerEvent {
    enum class Phase : std::uint8_t { Down, Move, Up, Leave };
    Phase phase = Phase::Down;
    Vec2 position;
    // A finger rather than a mouse: it leaves no hover position behind.
    bool touch = false;
};

// A turn of the mouse wheel over `position`: `notches` > 0 away from the player (scrolls a list
// back towards its start).
struct WheelEvent {
    Vec2 position;
    float notches = 0.0f;
};

// The input of one runtime. A backend (or a test) queues events at any time; the frame loop's
// first phase makes them this frame's input: keys read as "went down this frame" during the
// frame, pointer events are dispatched to widgets in the tap phase. Positions are canvas units,
// y up.
class InputState {
  public:
    void queueKey(Key key);
    // A press and its release at one place, as a finger taps (it leaves no hover behind).
    void queueTap(Vec2 canvasPosition);
    // Moves queued one after another keep only the last.
    void queuePointer(PointerEvent::Phase phase, Vec2 canvasPosition, bool touch = false);
    void queueWheel(Vec2 canvasPosition, float notches);
    // The window was hidden, minimised or lost the keyboard focus.
    void queueFocusLost();
    // Text the player typed (UTF-8), as the platform composed it.
    void queueText(std::string_view utf8);

    // Frame phase: the queued events become this frame's, the previous frame's are dropped.
    void beginFrame();
    // Events wait for the next frame.
    bool queued() const {
        return !queuedKeys_.empty() || !queuedPointer_.empty() || !queuedText_.empty();
    }
    bool keyDown(Key key) const;
    const std::vector<PointerEvent>& pointerEvents() const { return pointer_; }
    const std::vector<WheelEvent>& wheelEvents() const { return wheel_; }
    // Where the mouse is over the canvas after this frame's events, if known.
    std::optional<Vec2> hoverPosition() const { return hover_; }
    bool focusLost() const { return focusLost_; }
    // What was typed for this frame (empty when nothing).
    const std::string& typedText() const { return text_; }

  private:
    std::string queuedText_;
    std::string text_;
    std::vector<Key> queuedKeys_;
    std::vector<PointerEvent> queuedPointer_;
    std::vector<PointerEvent> pointer_;
    std::vector<WheelEvent> queuedWheel_;
    std::vector<WheelEvent> wheel_;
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
    static std::string typedText();
};

}  // namespace engine
