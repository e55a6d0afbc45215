#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/texts.hpp"

namespace app {

// A window's size in pixels.
struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
inline constexpr int kMinWindowSide = 120;
inline constexpr int kMaxWindowSide = 8192;

// Where the advertisements come from: house advertisements drawn by the game, or none at all
// (nothing is ever ready, as on a machine without an advertising network).
enum class AdsSource { House, None };

// What the command line asked for. Unset options keep their defaults.
struct Options {
    std::optional<std::string> dataDir;     // --data-dir DIR
    std::optional<std::uint64_t> seed;      // --seed N
    std::optional<int> frames;              // --frames N: an offscreen run of N frames
    std::optional<std::string> screenshot;  // --screenshot PATH (needs --frames)
    std::optional<std::string> dump;        // --dump PATH (needs --frames)
    std::optional<std::string> input;       // --input FILE (needs --frames)
    std::optional<WindowSize> windowSize;   // --window-size WxH: the window or offscreen frame
    AdsSource ads = AdsSource::House;       // --ads house|none
    std::optional<std::string> verify;      // --verify RECORD: check a game record, then exit
    std::optional<std::string> recordTo;    // --record-to DIR: keep finished games' records
    std::optional<std::string> replay;      // --replay RECORD: play a record back
    std::optional<std::string> scoresUrl;   // --scores-url URL (empty: forget the stored one)
    bool verbose = false;                   // --verbose: information lines too
    bool help = false;
    bool version = false;
};

// A text the player or user reads, in both of the game's languages.
struct HelpText {
    std::string_view korean;
    std::string_view english;
};

// The game's languages; the help is written in both.
using Language = texts::Language;

constexpr std::string_view pick(const HelpText& text, Language language) {
    return language == Language::Korean ? text.korean : text.english;
}

// The groups --help and the manual page list the options in, in this order.
enum class OptionSection { Game, Offscreen, Information };

// One command-line option: the parser, --help and the manual page all read this row, so none of
// them can know an option the others do not.
struct OptionRow {
    std::string_view name;       // "--data-dir"
    std::string_view shortName;  // "-h", or empty
    std::string_view value;      // what follows it ("DIR"), or empty for a switch
    OptionSection section;
    bool needsFrames;  // only meaningful in an offscreen run (--frames)
    // One paragraph; '\n' starts a new line within it.
    HelpText description;
    // Stores the value (empty for a switch); returns the problem, or an empty string.
    std::string (*apply)(Options& options, std::string_view value);
};

// Every option, in the order --help lists them within their section.
std::span<const OptionRow> optionTable();

struct ParsedOptions {
    Options options;
    std::string error;  // empty when the command line is valid

    bool ok() const { return error.empty(); }
};

// The largest --frames value: about five weeks of play at 30 frames per second.
inline constexpr int kMaxFrames = 100'000'000;

// Parses the arguments after the program name. Values follow their option as the next argument
// or after '=' (--seed=7). Any problem gives a one-line message and no partial result is used.
ParsedOptions parseOptions(std::span<const std::string_view> args);

// Convenience for main(): converts argv and parses it.
ParsedOptions parseCommandLine(int argc, const char* const* argv);

std::string versionText();

}  // namespace app
