#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/math.hpp"
#include "engine/sdl/input_script.hpp"

namespace engine {
class Runtime;
}

namespace engine::sdl {

// Feeds a parsed input script into a runtime, frame by frame. Call feed(frame) before running
// that frame: its taps and key presses are queued as that frame's input, in script order.
// A tap on a path lands on the centre of the object's rectangle as laid out at that moment.
class ScriptedInput {
  public:
    explicit ScriptedInput(std::vector<ScriptEvent> events);

    // Queues the events of `frame`. Returns true when the script asks to quit in this frame
    // (the frame still runs; it is the last one).
    bool feed(Runtime& runtime, std::int64_t frame);

    // Where a named target ("cell 3 4", "item bomb") is on the canvas at this moment, or none
    // when the game shows no such thing now; the game sets it. Without one, targets are errors.
    using TargetResolver = std::function<std::optional<Vec2>(std::string_view target)>;
    void setTargetResolver(TargetResolver resolver) { resolve_ = std::move(resolver); }

    // Problems met while feeding ("line 4: no object at 'Canvas/Menu/Start'"), in order.
    const std::vector<std::string>& errors() const { return errors_; }
    // Events for frames that were never run.
    std::size_t remaining() const { return events_.size() - next_; }
    const std::vector<ScriptEvent>& events() const { return events_; }

  private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<std::string> errors_;
    TargetResolver resolve_;
};

}  // namespace engine::sdl
