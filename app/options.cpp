/*
 * Turns command-line arguments into an Options value or one error message, driven by a constant
 * table with one row per option. parseOptions looks each argument up in the table, works out its
 * value, and calls the row's apply function, which checks the text and stores it in Options. Apply
 * functions report through their returned string, where empty means success, and the first
 * non-empty one ends the parse. Rules that span several options are checked once the arguments
 * have been read. optionTable exposes the same rows to other code, so an option's parsing and its
 * description stay together.
 */
#include "app/options.hpp"

#include <charconv>
#include <vector>

namespace app {
namespace {

// Accepts decimal digits only, and the whole text must be digits. When it returns false, `out` may
// already have changed: "12x" writes 12 and then fails, so callers must not use the number without
// checking the result.
bool parseUnsigned(std::string_view text, std::uint64_t& out) {
    // The empty test has to come first, since front() on an empty view is undefined. The digit
    // test refuses a sign or a leading blank.
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // A number too large for 64 bits sets `ec`; trailing characters leave `ptr` short of the end.
    // Both count as failure.
    return ec == std::errc{} && ptr == text.data() + text.size();
}

// "540x960": two whole numbers within the window limits.
std::optional<WindowSize> parseWindowSize(std::string_view text) {
    // Splits at the first 'x', so in "540x960x2" the height text is "960x2", which parseUnsigned
    // refuses.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    // A missing side needs no test of its own: "x960" and "540x" each give parseUnsigned an empty
    // text. For "540x", substr starts exactly at the end, which is allowed and yields an empty
    // view.
    if (!parseUnsigned(text.substr(0, x), w) || !parseUnsigned(text.substr(x + 1), h)) {
        return std::nullopt;
    }
    const auto fits = [](std::uint64_t v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
    // The range is checked while the sides are still 64 bits wide, so the casts to int below
    // cannot lose anything. "100x960" fails here because 100 is under the minimum of 120.
    if (!fits(w) || !fits(h)) {
        return std::nullopt;
    }
    return WindowSize{static_cast<int>(w), static_cast<int>(h)};
}

// Shared by the options that take a path. `name` serves only the messages, and `slot` is left
// alone when the value is refused. Whether the path exists is not checked here.
std::string setPath(std::optional<std::string>& slot, std::string_view name,
                    std::string_view value) {
    if (value.empty()) {
        return "option " + std::string(name) + " needs a non-empty path";
    }
    // A string from argv cannot contain a NUL, but the views parseOptions accepts can. Such a path
    // would be cut short wherever it is handed on as a C string.
    if (value.find('\0') != std::string_view::npos) {
        return "option " + std::string(name) + " has a NUL character in its path";
    }
    // Copies the text, so Options does not depend on how long the argument's characters live.
    slot = std::string(value);
    return {};
}

std::string applySeed(Options& options, std::string_view value) {
    std::uint64_t seed = 0;
    // The upper limit in the message is the largest 64-bit value; one more, 18446744073709551616,
    // overflows in parseUnsigned and ends up here as well. Zero is a valid seed.
    if (!parseUnsigned(value, seed)) {
        return "option --seed needs a whole number from 0 to 18446744073709551615, got '" +
               std::string(value) + "'";
    }
    options.seed = seed;
    return {};
}

std::string applyFrames(Options& options, std::string_view value) {
    std::uint64_t frames = 0;
    // Compared as 64-bit numbers before the narrowing below: cast to int first, 4294967297 would
    // typically become 1 and pass as a valid count.
    if (!parseUnsigned(value, frames) || frames < 1 ||
        frames > static_cast<std::uint64_t>(kMaxFrames)) {
        return "option --frames needs a whole number from 1 to " + std::to_string(kMaxFrames) +
               ", got '" + std::string(value) + "'";
    }
    options.frames = static_cast<int>(frames);
    return {};
}

// An http:// or https:// address with a host and nothing the address may not hold (the game
// checks it again before it uses it), or nothing at all, which forgets the stored one.
std::string applyScoresUrl(Options& options, std::string_view value) {
    std::string_view rest = value;
    // An empty value starts out usable and stays so, because neither loop below finds anything in
    // it. Any other value has to earn it by matching a scheme.
    bool usable = value.empty();
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")}) {
        if (value.substr(0, scheme.size()) == scheme) {
            rest = value.substr(scheme.size());
            usable = !rest.empty() && rest.front() != '/';
        }
    }
    // This loop can only withdraw `usable`, so it must run after the scheme loop, which may set it
    // to true.
    for (const char c : value) {
        // Where char is signed, bytes from 0x80 up would be negative and count as below the space.
        // The cast keeps them apart from control characters, so non-ASCII text passes this test.
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte == 0x7f || c == '?' || c == '#') {
            usable = false;
        }
    }
    if (!usable) {
        return "option --scores-url needs an http:// or https:// address, or nothing to forget "
               "the stored one, got '" +
               std::string(value) + "'";
    }
    // An empty value is stored as an empty string, not as an unset optional. That difference
    // separates "forget the stored address" from "option not given".
    options.scoresUrl = std::string(value);
    return {};
}

std::string applyWindowSize(Options& options, std::string_view value) {
    // Assigned before the check: a refused value leaves windowSize unset, and the error returned
    // below stops the parse.
    options.windowSize = parseWindowSize(value);
    if (!options.windowSize) {
        return "option --window-size needs WIDTHxHEIGHT, each from " +
               std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
               " pixels, got '" + std::string(value) + "'";
    }
    return {};
}

std::string applyAds(Options& options, std::string_view value) {
    // Exact, case-sensitive matches; any other word leaves `ads` as it was and returns the
    // message.
    if (value == "house") {
        options.ads = AdsSource::House;
    } else if (value == "none") {
        options.ads = AdsSource::None;
    } else {
        return "option --ads needs house or none, got '" + std::string(value) + "'";
    }
    return {};
}

// A switch: sets its flag.
template <bool Options::*flag>
std::string setSwitch(Options& options, std::string_view) {
    // The flag is a template argument, so each switch gets a plain function of its own that fits
    // the row's `apply` pointer. The value goes unnamed because the parser passes an empty one for
    // switches.
    options.*flag = true;
    return {};
}

using enum OptionSection;

// Every option of the program. A new option is one row here and its field in Options.
constexpr OptionRow kOptions[] = {
    {"--data-dir",
     "",
     "DIR",
     Game,
     false,
     {"게임 데이터(최고 점수, 저장된 게임, 설정, 순위)를 DIR에 둡니다 (기본값: "
      "$XDG_DATA_HOME/colorballs 또는 ~/.local/share/colorballs)",
      "keep the game's data (best scores, the saved game, the settings, the rankings) in DIR "
      "(default: $XDG_DATA_HOME/colorballs or ~/.local/share/colorballs)"},
     [](Options& o, std::string_view v) { return setPath(o.dataDir, "--data-dir", v); }},
    {"--window-size",
     "",
     "WxH",
     Game,
     false,
     {"창의 크기(픽셀), --frames와 함께면 그리는 화면의 크기 (기본값: 마지막으로 닫을 때의 창 "
      "크기, 없으면 540x960; --frames에서는 늘 540x960). 게임 화면은 너비가 1080이고 높이는 "
      "창의 비율을 따릅니다",
      "the window's size in pixels, or the frame's with --frames (default: the size the window "
      "had when it was last closed, or 540x960; always 540x960 with --frames); the game's "
      "canvas is 1080 wide, its height follows the shape"},
     applyWindowSize},
    {"--ads",
     "",
     "house|none",
     Game,
     false,
     {"광고를 어디서 가져올지 고릅니다 (기본값 house). house는 게임이 직접 그린 전체 화면 광고 "
      "카드로 게임을 알립니다 (보상형 광고는 5초 동안 나오며 바로 닫을 수 있지만 그러면 보상이 "
      "없고, 다른 광고는 2초 뒤에 닫을 수 있습니다). none이면 광고가 준비되는 일이 없습니다",
      "where advertisements come from (default house): house advertisements are full-screen "
      "cards drawn by the game that promote it (rewarded ones run 5 s and can be closed at "
      "once, which forgoes the reward; others can be closed after 2 s); none never has an "
      "advertisement ready"},
     applyAds},
    {"--record-to",
     "",
     "DIR",
     Game,
     false,
     {"끝난 게임마다 그 기록을 DIR에 둡니다 (게임마다 그 번호를 이름으로 한 파일 하나). "
      "--verify로 확인하거나 --replay로 다시 보거나 다른 사람과 나눌 수 있습니다",
      "keep the record of every finished game in DIR (one file per game, named by its id), to "
      "check with --verify, watch again with --replay or share"},
     [](Options& o, std::string_view v) { return setPath(o.recordTo, "--record-to", v); }},
    {"--replay",
     "",
     "RECORD",
     Game,
     false,
     {"게임 기록 RECORD를 제 속도로 다시 보여 줍니다. 수마다 판 위에서 보이며, 아무것도 "
      "저장하거나 순위에 올리지 않습니다 (--frames와 함께면 창 없이)",
      "play the game record RECORD back at its own pace, each move shown on the board; nothing "
      "is stored or ranked (offscreen with --frames)"},
     [](Options& o, std::string_view v) { return setPath(o.replay, "--replay", v); }},
    {"--verify",
     "",
     "RECORD",
     Information,
     false,
     {"게임 기록 RECORD를 판의 규칙만으로 다시 두어 얻는 점수를 보이고 끝냅니다. 기록된 점수와 "
      "같으면 종료 상태 0, 다르면 4, 이 빌드가 읽을 수 있는 기록이 아니면 2",
      "replay the game record RECORD with the board's rules alone, print the score it reaches "
      "and exit: 0 when it equals the recorded score, 4 when it does not, 2 when RECORD is no "
      "record this build reads"},
     [](Options& o, std::string_view v) { return setPath(o.verify, "--verify", v); }},
    {"--scores-url",
     "",
     "URL",
     Game,
     false,
     {"온라인 순위의 점수 서버 주소입니다 (다음 실행에도 기억하며, 빈 주소를 주면 잊습니다). "
      "온라인 순위는 플레이어가 설정에서 켜야 쓰입니다",
      "the score service for online rankings (remembered for later starts; an empty URL "
      "forgets it); the player still switches online rankings on in the settings"},
     applyScoresUrl},
    {"--seed",
     "",
     "N",
     Game,
     false,
     {"무작위 수의 씨앗을 정해 같은 실행을 되풀이할 수 있게 합니다",
      "seed the random source so that a run can be repeated"},
     applySeed},
    {"--frames",
     "",
     "N",
     Offscreen,
     false,
     {"창을 띄우지 않고 1/30초 간격으로 N 프레임을 진행한 뒤 끝냅니다",
      "run N frames without a visible window at fixed 1/30 s steps, then quit"},
     applyFrames},
    {"--screenshot",
     "",
     "PATH",
     Offscreen,
     true,
     {"마지막 프레임을 PNG 그림으로 씁니다", "write the last frame as a PNG picture"},
     [](Options& o, std::string_view v) { return setPath(o.screenshot, "--screenshot", v); }},
    {"--dump",
     "",
     "PATH",
     Offscreen,
     true,
     {"마지막 프레임의 장면을 JSON으로 씁니다 (\"frame\"은 그 프레임의 번호이고, 첫 프레임은 "
      "0입니다)",
      "write the scene at the last frame as JSON (\"frame\" is that frame's index; the first "
      "frame is 0)"},
     [](Options& o, std::string_view v) { return setPath(o.dump, "--dump", v); }},
    {"--input",
     "",
     "FILE",
     Offscreen,
     true,
     {"입력 스크립트 FILE을 재생합니다. 한 줄에 사건 하나:\n"
      "  FRAME tap|press|release|move X Y\n"
      "  FRAME tap|press|release|move PATH\n"
      "  FRAME tap|press|release|move cell COLUMN ROW\n"
      "  FRAME tap|press|release|move item bomb|row\n"
      "  FRAME key KEY\n"
      "  FRAME focus lost\n"
      "  FRAME quit\n"
      "('#'부터는 주석; X Y는 왼쪽 위가 원점인 화면 좌표; PATH는 장면 덤프에 나오는 물체의 "
      "경로이며 그 가운데를 누릅니다; cell은 판의 칸(왼쪽 열 0, 맨 아래 줄 0)의 공, item은 "
      "아이템 단추로, 창의 모양이 달라도 같은 게임이 됩니다; KEY는 escape, l, left, right, up, "
      "down, tab, backtab, enter, space, backspace, undo 가운데 하나)",
      "replay the input script FILE, one event per line:\n"
      "  FRAME tap|press|release|move X Y\n"
      "  FRAME tap|press|release|move PATH\n"
      "  FRAME tap|press|release|move cell COLUMN ROW\n"
      "  FRAME tap|press|release|move item bomb|row\n"
      "  FRAME key KEY\n"
      "  FRAME focus lost\n"
      "  FRAME quit\n"
      "('#' starts a comment; X Y are canvas coordinates, origin top-left; PATH is an object "
      "path as in the dump, tapped at its centre; cell is the ball in that board cell, column 0 "
      "at the left and row 0 at the bottom, item an item button, so a script plays the same "
      "game at every window shape; KEY is escape, l, left, right, up, down, tab, backtab, enter, "
      "space, backspace or undo)"},
     [](Options& o, std::string_view v) { return setPath(o.input, "--input", v); }},
    {"--verbose",
     "",
     "",
     Information,
     false,
     {"정보 줄도 기록합니다 (기본값은 경고와 오류만; COLORBALLS_LOG=error|warning|info로도 "
      "고를 수 있습니다)",
      "also log information lines (the default is warnings and errors; "
      "COLORBALLS_LOG=error|warning|info chooses too)"},
     setSwitch<&Options::verbose>},
    {"--help",
     "-h",
     "",
     Information,
     false,
     {"이 도움말을 보이고 끝냅니다", "show this help and exit"},
     setSwitch<&Options::help>},
    {"--version",
     "",
     "",
     Information,
     false,
     {"버전과 라이선스를 보이고 끝냅니다", "show the version and the licence and exit"},
     setSwitch<&Options::version>},
};

// Finds the row whose long or short name equals `name` exactly; abbreviations do not match. The
// pointer refers to the constant table, so it stays valid and also identifies the option: two
// spellings of one option give the same pointer.
const OptionRow* findOption(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        // Rows without a short name hold an empty one. Without the emptiness test, an empty
        // argument would match the first such row instead of being reported as unexpected.
        if (row.name == name || (!row.shortName.empty() && row.shortName == name)) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// The span views the constant table itself, so callers may keep it for the whole run.
std::span<const OptionRow> optionTable() {
    return kOptions;
}

// Handles the arguments from left to right and stops at the first problem. The options applied
// before it remain in the result, so callers must check ok() before using them.
ParsedOptions parseOptions(std::span<const std::string_view> args) {
    ParsedOptions result;
    // Rows in the order given. It serves both the duplicate check and the --frames check after the
    // loop.
    std::vector<const OptionRow*> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (arg.starts_with("--")) {
            if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inlineValue = arg.substr(eq + 1);
            }
        }
        const OptionRow* row = findOption(name);
        if (row == nullptr) {
            // For an unknown option the message gives the name without its inline value; a stray
            // word is quoted in full.
            result.error = arg.starts_with("-") ? "unknown option '" + std::string(name) + "'"
                                                : "unexpected argument '" + std::string(arg) + "'";
            return result;
        }
        for (const OptionRow* earlier : seen) {
            // Comparing rows rather than spellings makes "-h --help" a repetition too.
            if (earlier == row) {
                result.error = "option " + std::string(row->name) + " is given more than once";
                return result;
            }
        }
        seen.push_back(row);

        std::string_view value;
        if (!row->value.empty()) {
            // Tests whether an inline value is present, not whether it has text. "--scores-url="
            // therefore passes on an empty value instead of taking the next argument.
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                // Advancing `i` consumes the next argument, so the loop does not read it as an
                // option. It is taken as it is, even if it starts with dashes.
                value = args[++i];
            } else {
                result.error = "option " + std::string(row->name) + " needs a value";
                return result;
            }
        } else if (inlineValue) {
            // "--verbose=" is refused as well, since an inline value counts even when it is empty.
            result.error = "option " + std::string(row->name) + " takes no value";
            return result;
        }
        if (std::string problem = row->apply(result.options, value); !problem.empty()) {
            result.error = std::move(problem);
            return result;
        }
    }

    const Options& o = result.options;
    // Runs after the loop so that order does not matter: "--screenshot a.png --frames 10" is as
    // good as the reverse. Help and version skip the check because programMain prints them and
    // exits without starting a run. Problems found inside the loop still win over --help.
    if (o.help || o.version || o.frames) {
        return result;
    }
    // Reached only without --frames. The first option on the command line that depends on it is
    // the one named in the message.
    for (const OptionRow* row : seen) {
        if (row->needsFrames) {
            result.error = "option " + std::string(row->name) + " needs --frames";
            return result;
        }
    }
    return result;
}

// Starts at 1 to skip the program name; with an argc of 0 or 1 the list stays empty, which parses
// to the defaults.
ParsedOptions parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        // A string_view must not be built from a null pointer, so a null entry becomes an empty
        // argument, which parseOptions then treats like any other. The views point into argv's own
        // strings.
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return parseOptions(args);
}

// Ends without a newline; programMain adds it when printing.
std::string versionText() {
    return std::string("colorballs ") + COLORBALLS_VERSION +
           "\nCopyright (c) 2026 The Colorballs developers\n"
           "Licence: MIT <https://opensource.org/licenses/MIT>. There is NO WARRANTY.";
}

}  // namespace app
