/*
 * Reads a text script of timed input into a list of events sorted by frame, together with a list
 * of error messages. loadInputScript checks and reads the file and passes its content to
 * parseInputScript, which cuts it into lines, drops comments and gives each remaining line to
 * parseLine. The parsing helpers report a problem as a non-empty string, and an empty string means
 * success. A bad line adds an error but does not stop the rest, so a result can hold both events
 * and errors.
 */
#include "engine/sdl/input_script.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace engine::sdl {
namespace {

// Frames past this are surely a typo; it also keeps frame arithmetic far from overflow.
constexpr int kMaxFrame = 100'000'000;
// A script is a short hand-written or generated list; anything bigger is not one.
constexpr std::uintmax_t kMaxScriptBytes = 16U << 20U;

// The longest text a message quotes whole.
constexpr std::size_t kExcerptBytes = 80;

// A newline is not in the list because parseInputScript has already split the text there.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Narrows the view without copying, so the result is valid only as long as the text it came from.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first whitespace-separated word of `rest`.
std::string_view nextWord(std::string_view& rest) {
    // Trimmed before and after the word, so an empty word means that nothing was left, and callers
    // can test rest.empty() for leftovers. From "tap 3 4" it returns "tap" and leaves "3 4".
    rest = trim(rest);
    std::size_t end = 0;
    while (end < rest.size() && !isSpace(rest[end])) {
        ++end;
    }
    std::string_view word = rest.substr(0, end);
    rest = trim(rest.substr(end));
    return word;
}

// Changes only ASCII letters, whatever the locale; the bytes of other UTF-8 characters pass
// unchanged.
std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

// Accepts a word only if all of it is a decimal number that fits an int: "12x", "+5" and an
// overflowing number fail. out may have been written even then, as "12x" leaves 12 in it.
bool parseInt(std::string_view s, int& out) {
    if (s.empty()) {
        return false;
    }
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc{} && ptr == s.data() + s.size();
}

struct KeyName {
    std::string_view name;
    Key key;
};
// Names are in lower case because the script's word is lowered before it is compared.
constexpr KeyName kKeyNames[] = {
    {"escape", Key::Escape},
    {"l", Key::L},
    {"left", Key::Left},
    {"right", Key::Right},
    {"up", Key::Up},
    {"down", Key::Down},
    {"tab", Key::Tab},
    {"backtab", Key::BackTab},
    {"enter", Key::Enter},
    {"space", Key::Space},
    {"backspace", Key::Backspace},
    {"undo", Key::Undo},
};

// True when the whole word is a number (so "tap 3 x" is a bad coordinate, not a path).
bool isNumber(std::string_view s, double& value) {
    if (s.empty()) {
        return false;
    }
#if __cpp_lib_to_chars >= 201611L
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;  // from_chars leaves it untouched; it is surely no usable coordinate
    }
    // A number too large for a double still counts as a number, so 1e999 is reported as a bad
    // coordinate instead of being taken for an object path.
    return (ec == std::errc{} || ec == std::errc::result_out_of_range) &&
           ptr == s.data() + s.size();
#else
    // A standard library without from_chars for floating point (the browser build's): strtod
    // on the same words from_chars takes (no sign '+', spaces or hexadecimal).
    if (s.front() == '+' || s.find_first_of(" \t\r\nxX") != std::string_view::npos) {
        return false;
    }
    // strtod needs a terminating NUL, which a view into the middle of a line does not have.
    const std::string copy(s);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size();
#endif
}

// Turns away infinities and NaN, which the number parsers accept as words, and is applied before
// the value is narrowed to float. The limit itself is allowed.
bool isUsableCoordinate(double value) {
    return std::isfinite(value) && std::fabs(value) <= 1.0e6;
}

// "cell COLUMN ROW" or "item bomb|row" after a pointer verb.
std::string parseTarget(const std::string& verb, std::string_view what, std::string_view first,
                        std::string_view rest, ScriptEvent& event) {
    // parseLine has already split off two words: for "tap cell 3 4", what is "cell", first is "3"
    // and rest is "4". An event filled in before a problem is found does no harm, since the caller
    // drops it.
    event.kind = ScriptEvent::Kind::TapTarget;
    if (what == "item") {
        const std::string item = lower(first);
        if ((item != "bomb" && item != "row") || !rest.empty()) {
            return verb + " item needs bomb or row";
        }
        event.path = "item " + item;
        return {};
    }
    std::string_view rowWord = nextWord(rest);
    int column = 0;
    int row = 0;
    // Both words are parsed before the ranges are tested, and text after the row is refused.
    if (!parseInt(first, column) || !parseInt(rowWord, row) || !rest.empty() || column < 0 ||
        column > 10 || row < 0 || row > 14) {
        return verb + " cell needs a column from 0 to 10 and a row from 0 to 14";
    }
    // Rebuilt from the parsed numbers, so different spellings give one form: "cell 03 4" becomes
    // "cell 3 4".
    event.path = "cell " + std::to_string(column) + " " + std::to_string(row);
    return {};
}

// Parses one line without its comment; returns an empty string on success, else the problem.
std::string parseLine(std::string_view text, ScriptEvent& event) {
    std::string_view rest = text;
    std::string_view frameWord = nextWord(rest);
    // A number too large for an int fails in parseInt, so it gets the same message as a missing or
    // negative one.
    if (!parseInt(frameWord, event.frame) || event.frame < 0 || event.frame > kMaxFrame) {
        return "expected a frame number (0 to " + std::to_string(kMaxFrame) + ") first, got '" +
               messageExcerpt(frameWord) + "'";
    }
    std::string_view verbWord = nextWord(rest);
    const std::string verb = lower(verbWord);
    const bool pointerVerb =
        verb == "tap" || verb == "press" || verb == "release" || verb == "move";
    if (pointerVerb) {
        using Pointer = ScriptEvent::Pointer;
        event.pointer = verb == "press"     ? Pointer::Press
                        : verb == "release" ? Pointer::Release
                        : verb == "move"    ? Pointer::Move
                                            : Pointer::Tap;
        if (rest.empty()) {
            return verb + " needs X Y or an object path";
        }
        // Looks ahead on a copy; rest has to stay whole in case the words turn out to be an object
        // path with spaces in it.
        std::string_view coords = rest;
        std::string_view xWord = nextWord(coords);
        std::string_view yWord = nextWord(coords);
        double x = 0.0;
        double y = 0.0;
        // The first word decides the form: a number means coordinates, "cell" or "item" a target,
        // anything else a path.
        if (isNumber(xWord, x)) {
            if (!isNumber(yWord, y) || !coords.empty()) {
                return verb + " with a coordinate needs exactly two numbers, X and Y";
            }
            if (!isUsableCoordinate(x) || !isUsableCoordinate(y)) {
                return verb + " coordinates must be finite and within 1000000 of the origin";
            }
            event.kind = ScriptEvent::Kind::TapPoint;
            event.x = static_cast<float>(x);
            event.y = static_cast<float>(y);
            return {};
        }
        // Compares the whole word and its case, so a path beginning with "cellar" is still a path,
        // while one whose first word is exactly "cell" is read as a target.
        if (xWord == "cell" || xWord == "item") {
            return parseTarget(verb, xWord, yWord, coords, event);
        }
        event.kind = ScriptEvent::Kind::TapPath;
        event.path = std::string(rest);
        // Names are separated by single slashes, so "/a", "a/" and "a//b" each contain an empty
        // name. rest was not empty, so front and back are valid.
        if (event.path.front() == '/' || event.path.back() == '/' ||
            event.path.find("//") != std::string::npos) {
            return "object path '" + messageExcerpt(event.path) + "' has an empty name";
        }
        return {};
    }
    if (verb == "key") {
        std::string_view keyWord = nextWord(rest);
        const std::string key = lower(keyWord);
        const auto named = std::find_if(std::begin(kKeyNames), std::end(kKeyNames),
                                        [&key](const KeyName& k) { return k.name == key; });
        if (named == std::end(kKeyNames)) {
            return "unknown key '" + messageExcerpt(keyWord) +
                   "' (expected escape, l, left, right, up, down, tab, backtab, enter, space or "
                   "backspace)";
        }
        event.key = named->key;
        if (!rest.empty()) {
            return "unexpected text after the key: '" + messageExcerpt(rest) + "'";
        }
        event.kind = ScriptEvent::Kind::Key;
        return {};
    }
    if (verb == "type") {
        // The rest of the line, as typed (UTF-8).
        if (rest.empty()) {
            return "type needs the text to type";
        }
        event.kind = ScriptEvent::Kind::Text;
        // The text travels in path. Its inner spaces are kept, but the ones around it were trimmed
        // with the line.
        event.path = std::string(rest);
        return {};
    }
    if (verb == "focus") {
        // Compares everything that is left, so extra words after "lost" fail as well.
        if (lower(rest) != "lost") {
            return "focus needs 'lost'";
        }
        event.kind = ScriptEvent::Kind::FocusLost;
        return {};
    }
    if (verb == "quit") {
        if (!rest.empty()) {
            return "unexpected text after quit: '" + messageExcerpt(rest) + "'";
        }
        event.kind = ScriptEvent::Kind::Quit;
        return {};
    }
    // Tested after the known verbs, since an empty word matches none of them, to give a line with
    // only a frame number its own message.
    if (verbWord.empty()) {
        return "expected an event (tap, press, release, move, key, type, focus or quit) after "
               "the frame number";
    }
    return "unknown event '" + messageExcerpt(verbWord) +
           "' (expected tap, press, release, move, key, type, focus or quit)";
}

}  // namespace

std::string messageExcerpt(std::string_view text) {
    if (text.size() <= kExcerptBytes) {
        return std::string(text);
    }
    // The text is longer than the limit here, so text[cut] exists. If a three-byte character
    // starts at byte 79, byte 80 is a continuation byte, cut steps back to 79 and the character is
    // left out whole.
    std::size_t cut = kExcerptBytes;
    // Step back over UTF-8 continuation bytes so no character is split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0U) == 0x80U) {
        --cut;
    }
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

InputScript parseInputScript(std::string_view text) {
    InputScript script;
    int lineNumber = 0;
    // The second condition sends an empty text through once, as a single blank line. A newline at
    // the very end does not start another line.
    while (!text.empty() || lineNumber == 0) {
        ++lineNumber;
        const std::size_t newline = text.find('\n');
        // On the last line newline may be npos, and substr then takes all that remains.
        std::string_view line = text.substr(0, newline);
        text = newline == std::string_view::npos ? std::string_view{} : text.substr(newline + 1);

        // A comment starts at the first '#' wherever it stands, so neither typed text nor an
        // object path can contain one.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        // Also removes the '\r' left by Windows line ends.
        line = trim(line);
        if (line.empty()) {
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            script.errors.push_back("line " + std::to_string(lineNumber) +
                                    ": contains a NUL character");
            continue;
        }
        ScriptEvent event;
        // Sorting moves events away from their place in the script, so each keeps its line number.
        event.line = lineNumber;
        if (std::string problem = parseLine(line, event); !problem.empty()) {
            script.errors.push_back("line " + std::to_string(lineNumber) + ": " + problem);
            continue;
        }
        script.events.push_back(std::move(event));
    }
    // The sort must be stable: events on one frame keep the order of the script, so a press
    // written before a release on frame 5 still comes first.
    std::stable_sort(script.events.begin(), script.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    return script;
}

// Failures come back as a script without events and with one error, so file and syntax problems
// reach the caller the same way.
InputScript loadInputScript(const std::string& path) {
    auto failed = [&path](const std::string& why) {
        InputScript script;
        script.errors.push_back("cannot read input script '" + path + "': " + why);
        return script;
    };
    std::error_code ec;
    // The overloads taking an error code report problems without throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        return failed(ec ? ec.message() : "not a regular file");
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        return failed(ec.message());
    }
    // Checked before the buffer is allocated; a file of exactly 16777216 bytes still passes.
    if (size > kMaxScriptBytes) {
        return failed("larger than " + std::to_string(kMaxScriptBytes) + " bytes");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return failed("cannot open it");
    }
    std::string content(static_cast<std::size_t>(size), '\0');
    in.read(content.data(), static_cast<std::streamsize>(content.size()));
    // The file may have shrunk since it was measured, so only the bytes really read are kept. Such
    // a short read sets eof and fail but not bad, which is why bad() is tested next.
    content.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) {
        return failed("read error");
    }
    // Parsing works on views into content, but the events and errors hold strings of their own and
    // outlive it.
    return parseInputScript(content);
}

}  // namespace engine::sdl
