#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.hpp"

namespace engine {

enum class Key : std::uint8_t { Escape, L, Count };

// The input of one runtime. A backend (or a test) queues events at any time; the frame loop's
// first phase makes them this frame's input: keys read as "went down this frame" during the
// frame, taps are dispatched to widgets in the tap phase. Tap positions are canvas units, y up.
class InputState {
  public:
    void queueKey(Key key);
    void queueTap(Vec2 canvasPosition);

    // Frame phase: the queued events become this frame's, the previous frame's are dropped.
    void beginFrame();
    // Events wait for the next frame.
    bool queued() const { return !queuedKeys_.empty() || !queuedTaps_.empty(); }
    bool keyDown(Key key) const;
    const std::vector<Vec2>& taps() const { return taps_; }

  private:
    std::vector<Key> queuedKeys_;
    std::vector<Vec2> queuedTaps_;
    std::vector<Vec2> taps_;
    bool down_[static_cast<int>(Key::Count)] = {};
};

// Reads the current runtime's input; false outside a frame loop.
struct Input {
    static bool keyDown(Key key);
};

}  // namespace engine
