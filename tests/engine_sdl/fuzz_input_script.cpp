// libFuzzer target: the input-script parser. Whatever the text, it must not crash or hang; each
// malformed line gives one short error naming a line that exists; the events it accepts are
// well-formed, in frame order, and read back the same when written out again.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/sdl/input_script.hpp"

namespace {

using engine::sdl::ScriptEvent;

// Longer than any message with an 80-byte excerpt of the script in it.
constexpr std::size_t kMaxErrorBytes = 300;

// Aborting is how a broken rule reaches libFuzzer, which reports the abort as a crash and keeps
// the input. Unlike assert, it also works in builds with NDEBUG.
void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

// The script's names of the keys, as a writer of scripts spells them.
const char* keyWord(engine::Key key) {
    // A key the parser accepts needs a case here; without one the first script that uses it ends
    // in the abort below.
    switch (key) {
        case engine::Key::Escape:
            return "escape";
        case engine::Key::L:
            return "l";
        case engine::Key::Left:
            return "left";
        case engine::Key::Right:
            return "right";
        case engine::Key::Up:
            return "up";
        case engine::Key::Down:
            return "down";
        case engine::Key::Tab:
            return "tab";
        case engine::Key::BackTab:
            return "backtab";
        case engine::Key::Enter:
            return "enter";
        case engine::Key::Space:
            return "space";
        case engine::Key::Backspace:
            return "backspace";
        case engine::Key::Undo:
            return "undo";
        default:
            break;
    }
    require(false, "a key the script cannot name");
    return "";
}

std::string lineOf(const ScriptEvent& e) {
    std::string line = std::to_string(e.frame);
    switch (e.kind) {
        case ScriptEvent::Kind::TapPoint: {
            char coords[64];
            // Nine significant digits bring a float back exactly, which same() relies on for its
            // plain comparison. The longest pair takes well under 64 bytes.
            std::snprintf(coords, sizeof coords, " tap %.9g %.9g", static_cast<double>(e.x),
                          static_cast<double>(e.y));
            return line + coords;
        }
        case ScriptEvent::Kind::TapPath:
        case ScriptEvent::Kind::TapTarget:
            return line + " tap " + e.path;
        case ScriptEvent::Kind::Key:
            return line + " key " + keyWord(e.key);
        case ScriptEvent::Kind::Text:
            return line + " type " + e.path;
        case ScriptEvent::Kind::FocusLost:
            return line + " focus lost";
        case ScriptEvent::Kind::Quit:
            return line + " quit";
    }
    // Only a kind without a case above gets here. The line is then a bare frame number, which the
    // second parse rejects.
    return line;
}

bool same(const ScriptEvent& a, const ScriptEvent& b) {
    // Leaves line out, because the written script has no comments or blank lines and so numbers
    // its lines anew.
    return a.frame == b.frame && a.kind == b.kind && a.x == b.x && a.y == b.y && a.path == b.path &&
           a.key == b.key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The bytes have no terminator and may hold NULs, so the length goes along with them.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const engine::sdl::InputScript script = engine::sdl::parseInputScript(text);
    // One more than the newlines, as the last line may lack one: two words split by a newline give
    // 2, empty input gives 1.
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;

    for (const std::string& error : script.errors) {
        require(error.size() <= kMaxErrorBytes, "an error quotes too much");
        require(error.rfind("line ", 0) == 0, "an error names no line");
        // Skips the five bytes of "line ". Without digits strtol gives 0, which fails the check
        // for at least 1.
        const long number = std::strtol(error.c_str() + 5, nullptr, 10);
        require(number >= 1 && number <= lines, "an error names a line that is not there");
    }
    // A line gives one event or one error, or nothing if it is blank or a comment.
    require(script.events.size() + script.errors.size() <= static_cast<std::size_t>(lines),
            "more results than lines");

    std::string written;
    for (std::size_t i = 0; i < script.events.size(); ++i) {
        const ScriptEvent& e = script.events[i];
        require(e.frame >= 0 && e.frame <= 100'000'000, "frame out of range");
        require(e.line >= 1 && e.line <= lines, "event from a line that is not there");
        if (i > 0) {
            const ScriptEvent& before = script.events[i - 1];
            // Ordered by frame, then by line. Equal pairs are refused too, since one line cannot
            // give two events.
            require(before.frame < e.frame || (before.frame == e.frame && before.line < e.line),
                    "events out of order");
        }
        if (e.kind == ScriptEvent::Kind::TapPoint) {
            require(std::isfinite(e.x) && std::isfinite(e.y) && std::fabs(e.x) <= 1.0e6F &&
                        std::fabs(e.y) <= 1.0e6F,
                    "unusable coordinate");
        }
        if (e.kind == ScriptEvent::Kind::TapPath) {
            // Checked for emptiness first, since front() and back() need a character. The view is
            // given its length of 3 so that the NUL counts as one of the forbidden characters.
            require(!e.path.empty() && e.path.front() != '/' && e.path.back() != '/' &&
                        e.path.find("//") == std::string::npos &&
                        e.path.find_first_of(std::string_view("#\n\0", 3)) == std::string::npos,
                    "malformed object path");
        }
        // Written in the sorted order, so event i of the second parse belongs to event i of the
        // first.
        written += lineOf(e) + "\n";
    }

    const engine::sdl::InputScript again = engine::sdl::parseInputScript(written);
    require(again.errors.empty(), "a written-out event does not read back");
    require(again.events.size() == script.events.size(), "written-out events are lost");
    for (std::size_t i = 0; i < again.events.size(); ++i) {
        require(same(again.events[i], script.events[i]), "a written-out event reads differently");
    }
    return 0;
}
