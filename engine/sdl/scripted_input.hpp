#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

    // Problems met while feeding ("line 4: no object at 'Canvas/Menu/Start'"), in order.
    const std::vector<std::string>& errors() const { return errors_; }
    // Events for frames that were never run.
    std::size_t remaining() const { return events_.size() - next_; }
    const std::vector<ScriptEvent>& events() const { return events_; }

  private:
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
    std::vector<std::string> errors_;
};

}  // namespace engine::sdl
