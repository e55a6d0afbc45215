/*
 * Plays a list of timed script events into the runtime's input queues. A cursor, next_, moves
 * forward through the events and never back, so they must be sorted by frame and fed with rising
 * frame numbers. Positions come from canvas points, object paths or a resolver that the game
 * supplies, and all end in the same pointer helper. An event whose place cannot be found is logged
 * and kept in errors_, and the script goes on.
 */
#include "engine/sdl/scripted_input.hpp"

#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"

namespace engine::sdl {
namespace {

void queuePointer(InputState& input, ScriptEvent::Pointer pointer, Vec2 at) {
    switch (pointer) {
        case ScriptEvent::Pointer::Tap:
            input.queueTap(at);
            break;
        case ScriptEvent::Pointer::Press:
            input.queuePointer(engine::PointerEvent::Phase::Down, at);
            break;
        case ScriptEvent::Pointer::Release:
            input.queuePointer(engine::PointerEvent::Phase::Up, at);
            break;
        case ScriptEvent::Pointer::Move:
            input.queuePointer(engine::PointerEvent::Phase::Move, at);
            break;
    }
}

}  // namespace

ScriptedInput::ScriptedInput(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

// With events at frames 2, 5, 5 and 9, a first call for frame 5 drops the one at 2, queues both at
// 5 and leaves one remaining.
bool ScriptedInput::feed(Runtime& runtime, std::int64_t frame) {
    // Events of frames already gone (a script read after the run began) are dropped in order.
    while (next_ < events_.size() && events_[next_].frame < frame) {
        ++next_;
    }
    // Quitting does not end the loop: later events of the same frame are still queued.
    bool quit = false;
    for (; next_ < events_.size() && events_[next_].frame == frame; ++next_) {
        const ScriptEvent& e = events_[next_];
        switch (e.kind) {
            case ScriptEvent::Kind::TapPoint: {
                const float canvasHeight = runtime.canvasSize().y;
                // Script points count y from the top, the canvas from the bottom: y 100 on a
                // canvas 1080 high becomes 980.
                queuePointer(runtime.input(), e.pointer, {e.x, canvasHeight - e.y});
                break;
            }
            case ScriptEvent::Kind::TapPath: {
                const GameObject* object = runtime.scene().find(e.path);
                const LayoutRect* rect = object != nullptr ? object->rect() : nullptr;
                // Covers a missing object as well as one without a rectangle; the message tells
                // them apart.
                if (rect == nullptr) {
                    std::string problem =
                        "line " + std::to_string(e.line) + ": " +
                        (object == nullptr ? "no object at '" : "no rectangle on '") +
                        messageExcerpt(e.path) + "'";
                    logError("input script " + problem);
                    // Moved only after logging, as the string's content is unspecified afterwards.
                    errors_.push_back(std::move(problem));
                    break;
                }
                queuePointer(runtime.input(), e.pointer, rect->worldRect().center());
                break;
            }
            case ScriptEvent::Kind::TapTarget: {
                // Without a resolver the position is empty, and the event is reported like a
                // target that is not shown.
                const std::optional<Vec2> at = resolve_ ? resolve_(e.path) : std::nullopt;
                if (!at) {
                    std::string problem = "line " + std::to_string(e.line) + ": no " + e.path +
                                          " is shown at frame " + std::to_string(e.frame);
                    logError("input script " + problem);
                    errors_.push_back(std::move(problem));
                    break;
                }
                queuePointer(runtime.input(), e.pointer, *at);
                break;
            }
            case ScriptEvent::Kind::Key:
                runtime.input().queueKey(e.key);
                break;
            case ScriptEvent::Kind::Text:
                // For this kind of event, path carries the text to type.
                runtime.input().queueText(e.path);
                break;
            case ScriptEvent::Kind::FocusLost:
                runtime.input().queueFocusLost();
                break;
            case ScriptEvent::Kind::Quit:
                quit = true;
                break;
        }
    }
    return quit;
}

}  // namespace engine::sdl
