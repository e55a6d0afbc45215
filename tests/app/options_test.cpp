/*
 * Checks how command-line arguments become options, how the help text presents them and which
 * language that text uses. Accepted command lines must come back ok with the right fields filled,
 * while rejected ones must carry a message containing a given fragment. The help test walks the
 * option table instead of naming options, so a row added there is checked without a change here.
 * Locale values reach the language rule through a function, so the process's own environment is
 * never touched.
 */
#include "app/options.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/help_text.hpp"
#include "common/texts.hpp"

namespace app {
namespace {

// Lets each test pass a braced list of literals. The vector is gone once the calling expression
// ends, but the literals its views point at last for the whole program.
ParsedOptions parse(std::vector<std::string_view> args) {
    return parseOptions(args);
}

TEST(Options, NoArgumentsMeansAnInteractiveRunWithDefaults) {
    const ParsedOptions parsed = parse({});
    // Asserts rather than expects, so the option fields are not judged after a failed parse.
    ASSERT_TRUE(parsed.ok());
    EXPECT_FALSE(parsed.options.dataDir);
    EXPECT_FALSE(parsed.options.seed);
    EXPECT_FALSE(parsed.options.frames);
    EXPECT_FALSE(parsed.options.help);
}

TEST(Options, ReadsEveryOptionInBothSpellings) {
    // One call mixes the "--name value" and "--name=value" forms. The seed is 2^64 - 1, the
    // largest value 64 unsigned bits hold. Giving --frames is also what makes --screenshot, --dump
    // and --input acceptable here, as each is refused without it.
    const ParsedOptions parsed =
        parse({"--data-dir", "/tmp/d", "--seed=18446744073709551615", "--frames", "5",
               "--screenshot=shot.png", "--dump", "scene.json", "--input", "run.txt"});
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    const Options& o = parsed.options;
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.seed, 18446744073709551615ULL);
    EXPECT_EQ(o.frames, 5);
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.dump, "scene.json");
    EXPECT_EQ(o.input, "run.txt");
    EXPECT_FALSE(o.windowSize);
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(parse({"--window-size", "720x960"}).options.windowSize, (WindowSize{720, 960}));
    // 120 and 8192 are still accepted; the table of bad command lines holds their neighbours, 119
    // and 8193.
    EXPECT_EQ(parse({"--window-size=120x8192"}).options.windowSize, (WindowSize{120, 8192}));
    // The command line above has no --ads, so this checks the default.
    EXPECT_EQ(o.ads, AdsSource::House);
    EXPECT_EQ(parse({"--ads", "none"}).options.ads, AdsSource::None);
    EXPECT_EQ(parse({"--ads=house"}).options.ads, AdsSource::House);
    EXPECT_EQ(parse({"--scores-url", "http://127.0.0.1:8080"}).options.scoresUrl,
              "http://127.0.0.1:8080");
    EXPECT_EQ(parse({"--scores-url=https://scores.example.org/v"}).options.scoresUrl,
              "https://scores.example.org/v");
    // An empty address is accepted and stays distinct from an option never given: the first yields
    // an empty string, the second no value at all.
    EXPECT_EQ(parse({"--scores-url="}).options.scoresUrl, "");
    EXPECT_FALSE(parse({}).options.scoresUrl.has_value());

    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
    EXPECT_TRUE(parse({"--version"}).options.version);
    // Help wins over rules that only matter for a run.
    EXPECT_TRUE(parse({"--dump", "x.json", "--help"}).ok());
    // A value may itself look like an option when it follows one.
    EXPECT_EQ(parse({"--data-dir", "--odd-dir"}).options.dataDir, "--odd-dir");
}

// A command line that must fail, with a fragment its error must contain. Matching a fragment
// leaves the rest of the message free to change.
struct Bad {
    std::vector<std::string_view> args;
    const char* expectedPart;
};

TEST(Options, RejectsBadCommandLinesWithAClearMessage) {
    // The numeric rows sit on edges: 18446744073709551616 is 2^64, one more than a seed can hold,
    // and the twenty-digit width overflows 64 bits, so it must be refused rather than wrap to a
    // small number. Signs, leading spaces and trailing letters are refused too, so a number has to
    // be digits from end to end.
    const Bad cases[] = {
        {{"--fullscreen"}, "unknown option '--fullscreen'"},
        {{"-x"}, "unknown option '-x'"},
        {{"play"}, "unexpected argument 'play'"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed", "-3"}, "--seed needs a whole number"},
        {{"--seed", "12abc"}, "--seed needs a whole number"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--seed="}, "--seed needs a whole number"},
        {{"--frames", "0"}, "--frames needs a whole number from 1"},
        {{"--frames", "100000001"}, "--frames needs a whole number from 1"},
        {{"--frames", "+5"}, "--frames needs a whole number"},
        {{"--frames", " 5"}, "--frames needs a whole number"},
        {{"--frames", "5", "--frames", "6"}, "--frames is given more than once"},
        {{"--data-dir", ""}, "--data-dir needs a non-empty path"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--screenshot", "a.png"}, "--screenshot needs --frames"},
        {{"--dump", "a.json"}, "--dump needs --frames"},
        {{"--input", "a.txt"}, "--input needs --frames"},
        {{"--window-size", "540"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "540x"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "x960"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "540X960"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "-540x960"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "119x960"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "540x8193"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--window-size", "99999999999999999999x960"}, "--window-size needs WIDTHxHEIGHT"},
        {{"--ads", "House"}, "--ads needs house or none"},
        {{"--ads", ""}, "--ads needs house or none"},
        {{"--ads"}, "--ads needs a value"},
        {{"--scores-url", "ftp://host"}, "--scores-url needs an http:// or https:// address"},
        {{"--scores-url", "http://"}, "--scores-url needs an http:// or https:// address"},
        {{"--scores-url", "http:///path"}, "--scores-url needs an http:// or https:// address"},
        {{"--scores-url", "http://host/a b"}, "--scores-url needs an http:// or https:// address"},
        {{"--scores-url", "http://host?x"}, "--scores-url needs an http:// or https:// address"},
    };
    for (const Bad& c : cases) {
        // Expectations inside the loop do not stop it, so one run reports every failing row.
        const ParsedOptions parsed = parse(c.args);
        EXPECT_FALSE(parsed.ok()) << c.expectedPart;
        EXPECT_NE(parsed.error.find(c.expectedPart), std::string::npos) << "got: " << parsed.error;
    }
}

TEST(Options, CommandLineSkipsTheProgramName) {
    // The array has no closing null pointer, so the count passed below must match its three
    // entries.
    const char* argv[] = {"colorballs", "--frames", "3"};
    const ParsedOptions parsed = parseCommandLine(3, argv);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.options.frames, 3);
    // A reverse search starting at position 0 can match only there, which makes this a prefix
    // test.
    EXPECT_EQ(versionText().rfind("colorballs ", 0), 0U);
    EXPECT_NE(versionText().find("\nLicence: MIT"), std::string::npos);
}

// Every option of the table starts exactly one line of --help in each language, whatever its
// section, with the short spelling beside the long one.
TEST(Help, ListsEveryOptionOnceInEachLanguage) {
    for (Language language : {Language::Korean, Language::English}) {
        // The leading newline lets the first line of the help match a pattern that starts with
        // one, like the lines after it.
        std::string help = "\n";
        help += usageText("colorballs", language);
        for (const OptionRow& row : optionTable()) {
            // Builds the expected start of the row's line: newline, two spaces, the short name and
            // a comma if there is one, the long name, then the value's placeholder if it takes
            // one.
            std::string line = "\n  ";
            if (!row.shortName.empty()) {
                line.append(row.shortName).append(", ");
            }
            line += row.name;
            if (!row.value.empty()) {
                line.append(" ").append(row.value);
            }
            const std::size_t at = help.find(line);
            EXPECT_NE(at, std::string::npos) << row.name;
            // Searching from one past the first hit finds a repeat. If there was no hit, npos + 1
            // wraps to 0 and the search fails again, so a missing row is reported once and not
            // also as a duplicate.
            EXPECT_EQ(help.find(line, at + 1), std::string::npos) << row.name << " twice";
        }
    }
    EXPECT_NE(usageText("colorballs", Language::Korean).find("사용법: colorballs"),
              std::string::npos);
    EXPECT_NE(usageText("colorballs", Language::English).find("Usage: colorballs"),
              std::string::npos);
}

// --help and the game take their language from the environment by one rule; these are the
// locale names a desktop gives. An empty string stands for an unset variable.
TEST(Help, LanguageFollowsTheFirstLocaleVariableSet) {
    // The four strings are in order of precedence: LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
    struct Case {
        std::string_view language, lcAll, lcMessages, lang;
        Language expected;
    };
    // Rows with several variables set prove the order: English in LC_ALL beats Korean in both
    // variables after it. LANGUAGE may hold a list, where the first entry decides, so "ko:en"
    // gives Korean even with an English LC_ALL.
    const Case cases[] = {
        {"", "", "", "", Language::Korean},  // nothing set: the game's own language
        {"", "", "", "C.UTF-8", Language::English},
        {"", "", "", "ko_KR.UTF-8", Language::Korean},
        {"", "", "", "ko", Language::Korean},
        {"", "", "ko_KR.UTF-8", "en_GB.UTF-8", Language::Korean},
        {"", "en_US.UTF-8", "ko_KR.UTF-8", "ko_KR.UTF-8", Language::English},
        {"", "ko_KR.eucKR", "", "en_US.UTF-8", Language::Korean},
        {"ko:en", "en_US.UTF-8", "", "", Language::Korean},
        {"en:ko", "ko_KR.UTF-8", "", "", Language::English},
        {"", "", "", "ko@latin", Language::Korean},
        // Other languages whose codes start with the same letters are not Korean.
        {"", "", "", "kok_IN", Language::English},
        {"", "", "", "kon", Language::English},
    };
    for (const Case& c : cases) {
        // Stands in for the environment lookup. Any name other than the first three gets the LANG
        // value, so a newly consulted variable would need its own branch here.
        const auto variable = [&c](const char* name) -> std::optional<std::string> {
            const std::string_view wanted(name);
            const std::string_view value = wanted == "LANGUAGE"      ? c.language
                                           : wanted == "LC_ALL"      ? c.lcAll
                                           : wanted == "LC_MESSAGES" ? c.lcMessages
                                                                     : c.lang;
            return value.empty() ? std::nullopt : std::optional<std::string>(value);
        };
        EXPECT_EQ(texts::languageOfEnvironment(variable), c.expected)
            << c.language << " / " << c.lcAll << " / " << c.lcMessages << " / " << c.lang;
    }
}

// Columns are neither bytes nor characters: three Hangul syllables make 6, while the
// multiplication sign takes one column despite its two UTF-8 bytes. The last string adds up as 1 +
// 6 + 1 + 5 + 1 = 14.
TEST(Help, DisplayWidthCountsHangulAsTwoColumns) {
    EXPECT_EQ(displayWidth("--frames"), 8U);
    EXPECT_EQ(displayWidth("컬러볼"), 6U);
    EXPECT_EQ(displayWidth("n × n"), 5U);
    EXPECT_EQ(displayWidth("(기본값 house)"), 14U);
}

}  // namespace
}  // namespace app
