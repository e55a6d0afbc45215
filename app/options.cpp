#include "app/options.hpp"

#include <charconv>
#include <vector>

#include "services/online_score_store.hpp"

namespace app {
namespace {

enum class Id {
    DataDir,
    Seed,
    Frames,
    Screenshot,
    Dump,
    Input,
    WindowSize,
    Verbose,
    Ads,
    ScoresUrl,
    Help,
    Version
};

struct OptionInfo {
    std::string_view name;
    Id id;
    bool takesValue;
};

constexpr OptionInfo kOptionInfos[] = {
    {"--data-dir", Id::DataDir, true},
    {"--seed", Id::Seed, true},
    {"--frames", Id::Frames, true},
    {"--screenshot", Id::Screenshot, true},
    {"--dump", Id::Dump, true},
    {"--input", Id::Input, true},
    {"--window-size", Id::WindowSize, true},
    {"--ads", Id::Ads, true},
    {"--scores-url", Id::ScoresUrl, true},
    {"--verbose", Id::Verbose, false},
    {"--help", Id::Help, false},
    {"-h", Id::Help, false},
    {"--version", Id::Version, false},
};

const OptionInfo* findOption(std::string_view name) {
    for (const OptionInfo& info : kOptionInfos) {
        if (info.name == name) {
            return &info;
        }
    }
    return nullptr;
}

bool parseUnsigned(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return false;
    }
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc{} && ptr == text.data() + text.size();
}

// "540x960": two whole numbers within the window limits.
std::optional<WindowSize> parseWindowSize(std::string_view text) {
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t w = 0;
    std::uint64_t h = 0;
    if (!parseUnsigned(text.substr(0, x), w) || !parseUnsigned(text.substr(x + 1), h)) {
        return std::nullopt;
    }
    const auto fits = [](std::uint64_t v) { return v >= kMinWindowSide && v <= kMaxWindowSide; };
    if (!fits(w) || !fits(h)) {
        return std::nullopt;
    }
    return WindowSize{static_cast<int>(w), static_cast<int>(h)};
}

// Stores one option's value; returns the problem, or an empty string.
std::string apply(Options& options, const OptionInfo& info, std::string_view value) {
    const std::string name(info.name);
    auto setPath = [&](std::optional<std::string>& slot) -> std::string {
        if (value.empty()) {
            return "option " + name + " needs a non-empty path";
        }
        if (value.find('\0') != std::string_view::npos) {
            return "option " + name + " has a NUL character in its path";
        }
        slot = std::string(value);
        return {};
    };
    switch (info.id) {
        case Id::DataDir:
            return setPath(options.dataDir);
        case Id::Screenshot:
            return setPath(options.screenshot);
        case Id::Dump:
            return setPath(options.dump);
        case Id::Input:
            return setPath(options.input);
        case Id::Seed: {
            std::uint64_t seed = 0;
            if (!parseUnsigned(value, seed)) {
                return "option --seed needs a whole number from 0 to 18446744073709551615, got '" +
                       std::string(value) + "'";
            }
            options.seed = seed;
            return {};
        }
        case Id::Frames: {
            std::uint64_t frames = 0;
            if (!parseUnsigned(value, frames) || frames < 1 ||
                frames > static_cast<std::uint64_t>(kMaxFrames)) {
                return "option --frames needs a whole number from 1 to " +
                       std::to_string(kMaxFrames) + ", got '" + std::string(value) + "'";
            }
            options.frames = static_cast<int>(frames);
            return {};
        }
        case Id::WindowSize: {
            options.windowSize = parseWindowSize(value);
            if (!options.windowSize) {
                return "option --window-size needs WIDTHxHEIGHT, each from " +
                       std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) +
                       " pixels, got '" + std::string(value) + "'";
            }
            return {};
        }
        case Id::Ads:
            if (value == "house") {
                options.ads = AdsSource::House;
            } else if (value == "none") {
                options.ads = AdsSource::None;
            } else {
                return "option --ads needs house or none, got '" + std::string(value) + "'";
            }
            return {};
        case Id::ScoresUrl:
            if (!value.empty() && OnlineScoreStore::UsableUrl(value).empty()) {
                return "option --scores-url needs an http:// or https:// address (or nothing to "
                       "forget the stored one), got '" +
                       std::string(value) + "'";
            }
            options.scoresUrl = std::string(value);
            return {};
        case Id::Verbose:
            options.verbose = true;
            return {};
        case Id::Help:
            options.help = true;
            return {};
        case Id::Version:
            options.version = true;
            return {};
    }
    return "internal: unhandled option " + name;
}

}  // namespace

ParsedOptions parseOptions(std::span<const std::string_view> args) {
    ParsedOptions result;
    std::vector<Id> seen;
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
        const OptionInfo* info = findOption(name);
        if (info == nullptr) {
            result.error = arg.starts_with("-") ? "unknown option '" + std::string(name) + "'"
                                                : "unexpected argument '" + std::string(arg) + "'";
            return result;
        }
        for (Id id : seen) {
            if (id == info->id) {
                result.error = "option " + std::string(info->name) + " is given more than once";
                return result;
            }
        }
        seen.push_back(info->id);

        std::string_view value;
        if (info->takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                result.error = "option " + std::string(info->name) + " needs a value";
                return result;
            }
        } else if (inlineValue) {
            result.error = "option " + std::string(info->name) + " takes no value";
            return result;
        }
        if (std::string problem = apply(result.options, *info, value); !problem.empty()) {
            result.error = std::move(problem);
            return result;
        }
    }

    const Options& o = result.options;
    if (o.help || o.version) {
        return result;
    }
    if (!o.frames) {
        for (auto [slot, name] : {std::pair{&o.screenshot, "--screenshot"},
                                  std::pair{&o.dump, "--dump"}, std::pair{&o.input, "--input"}}) {
            if (slot->has_value()) {
                result.error = std::string("option ") + name + " needs --frames";
                return result;
            }
        }
    }
    return result;
}

ParsedOptions parseCommandLine(int argc, const char* const* argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i] != nullptr ? argv[i] : "");
    }
    return parseOptions(args);
}

std::string usageText(std::string_view program) {
    std::string p(program.empty() ? "colorballs" : program);
    return "Usage: " + p + R"( [OPTIONS]

Colorballs (컬러볼): tap groups of same-coloured balls to clear them.

Options:
  --data-dir DIR     keep the game's data in DIR
                     (default: $XDG_DATA_HOME/colorballs or ~/.local/share/colorballs)
  --seed N           seed the random source so that a run can be repeated
  --frames N         run N frames without a visible window at fixed 1/30 s steps, then quit
  --screenshot PATH  with --frames: write the last frame as a PNG picture
  --dump PATH        with --frames: write the scene at the last frame as JSON
                     ("frame" is that frame's index; the first frame is 0)
  --input FILE       with --frames: replay the input script FILE, one event per line:
                       FRAME tap X Y | FRAME tap PATH | FRAME key escape|l | FRAME quit
                     ('#' starts a comment; X Y are canvas coordinates, origin top-left;
                     PATH is an object path as in the dump, tapped at its centre)
  --window-size WxH  the window's size in pixels, or the frame's with --frames (default
                     540x960); the game's canvas is 1080 wide, its height follows the shape
  --ads house|none   where advertisements come from (default house): house advertisements
                     are full-screen cards drawn by the game that promote it (rewarded ones
                     run 5 s and can be closed at once, which forgoes the reward; others can
                     be closed after 2 s); none never has an advertisement ready
  --scores-url URL   the score service for online rankings (remembered for later starts; an
                     empty URL forgets it); the player still switches them on in the settings
  --verbose          also log information lines (the default is warnings and errors;
                     COLORBALLS_LOG=error|warning|info chooses too)
  -h, --help         show this help and exit
  --version          show the version and the licence and exit

Keys: arrow keys move the cursor over the board's balls, Tab and Shift+Tab over the
buttons; Enter or Space presses what the cursor is on. Escape is the back key (pauses a
game, closes a panel, quits from the menu). F11 or Alt+Enter switches to the full screen
and back. L ends the game at once. The game pauses when its window is hidden or loses
the focus during a game.
Exit status: 0 on success, 1 when a run fails (an output cannot be written, a scripted tap
finds no object), 2 for a bad command line or input script, 3 when another copy of the game
already runs on the data directory.
)";
}

std::string versionText() {
    return std::string("colorballs ") + COLORBALLS_VERSION +
           "\nCopyright (c) 2026 The Colorballs developers\n"
           "Licence: MIT <https://opensource.org/licenses/MIT>. There is NO WARRANTY.";
}

}  // namespace app
