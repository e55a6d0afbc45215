#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/input.hpp"

namespace engine::sdl {

// One scripted input event. A script drives an offscreen run: each event is injected in the
// input step of its frame, in the order the script gives for events of one frame.
struct ScriptEvent {
    enum class Kind { TapPoint, TapPath, TapTarget, Key, Text, FocusLost, Quit };
    // What a TapPoint or TapPath event does there: a tap, or one half of it, or a mouse move.
    enum class Pointer { Tap, Press, Release, Move };

    int frame = 0;
    Kind kind = Kind::Quit;
    // TapPoint: canvas coordinates, origin top-left, y down (as in the scene dump).
    float x = 0.0F;
    float y = 0.0F;
    // TapPath: object names joined by "/"; the tap lands on the centre of its rectangle.
    // TapTarget: what the game names ("cell 3 4", "item bomb"); the game says where it is.
    // Text: the text typed.
    std::string path;
    Pointer pointer = Pointer::Tap;
    // Key: the key pressed.
    engine::Key key = engine::Key::Escape;
    // The script line it came from, for messages.
    int line = 0;
};

struct InputScript {
    std::vector<ScriptEvent> events;  // sorted by frame, stable within a frame
    std::vector<std::string> errors;  // "line N: ...", empty when the script is well-formed

    bool ok() const { return errors.empty(); }
};

// What a message quotes of script text: the text itself when short, else its first bytes (cut
// at a character boundary) and how long it was, so one huge line cannot flood the terminal.
std::string messageExcerpt(std::string_view text);

// Parses the text of an input script, one event per line:
//   FRAME tap X Y      FRAME tap PATH      FRAME key KEY      FRAME focus lost      FRAME quit
//   FRAME tap cell COLUMN ROW      FRAME tap item bomb|row
// (a board cell, column 0 at the left and row 0 at the bottom, or an item button: where the game
// shows them at that frame, so a script plays the same game at every window shape)
//   FRAME type TEXT (the rest of the line is typed)
// KEY is escape, l, left, right, up, down, tab, backtab, enter, space, backspace or undo.
// and, in place of tap, press, release (the two halves of a tap) or move (the mouse hovers).
// '#' starts a comment; blank lines are ignored. Every malformed line gives one error.
InputScript parseInputScript(std::string_view text);

// Reads and parses a script file; a file that cannot be read gives one error.
InputScript loadInputScript(const std::string& path);

}  // namespace engine::sdl
