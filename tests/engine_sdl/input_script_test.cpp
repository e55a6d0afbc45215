/*
 * Checks the parser that turns the text of an input script into events, one line at a time: a
 * frame number, a verb and what the verb needs. The tests hand small scripts to parseInputScript
 * and read back the events, sorted by frame, and the errors, which name their line. A malformed
 * line is reported without losing the good ones around it. The last tests cover the excerpts used
 * in messages and loading a script from a file.
 */
#include "engine/sdl/input_script.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine::sdl {
namespace {

using Kind = ScriptEvent::Kind;

TEST(InputScript, ParsesEveryEventKindWithCommentsAndBlankLines) {
    // Covers the variations a line may have: spaces in front, a comment behind, upper or lower
    // case for verbs and key names, a carriage return, and no newline at the end. Coordinates may
    // have exponents, so 2e1 is 20.
    const InputScript script = parseInputScript(
        "# a demo run\n"
        "\n"
        "3 tap 540 960   # the centre\n"
        "  4 TAP -1.5 2e1\n"
        "5 tap Canvas/Menu/Start Button\n"
        "6 key escape\n"
        "6 key L\r\n"
        "9 quit");
    ASSERT_TRUE(script.ok()) << script.errors.front();
    ASSERT_EQ(script.events.size(), 6U);

    EXPECT_EQ(script.events[0].frame, 3);
    EXPECT_EQ(script.events[0].kind, Kind::TapPoint);
    EXPECT_FLOAT_EQ(script.events[0].x, 540.0F);
    EXPECT_FLOAT_EQ(script.events[0].y, 960.0F);
    EXPECT_EQ(script.events[0].line, 3);

    EXPECT_EQ(script.events[1].kind, Kind::TapPoint);
    EXPECT_FLOAT_EQ(script.events[1].x, -1.5F);
    EXPECT_FLOAT_EQ(script.events[1].y, 20.0F);

    EXPECT_EQ(script.events[2].kind, Kind::TapPath);
    EXPECT_EQ(script.events[2].path, "Canvas/Menu/Start Button");

    EXPECT_EQ(script.events[3].kind, Kind::Key);
    EXPECT_EQ(script.events[3].key, engine::Key::Escape);
    EXPECT_EQ(script.events[4].key, engine::Key::L);
    EXPECT_EQ(script.events[5].kind, Kind::Quit);
    EXPECT_EQ(script.events[5].frame, 9);
}

TEST(InputScript, PressReleaseAndMoveTakeAPointOrAPathAsTapDoes) {
    using Pointer = ScriptEvent::Pointer;
    // The kind only tells a point from a path; pointer tells what is done there, with Tap for the
    // plain verb.
    const InputScript script =
        parseInputScript("3 press 10 20\n4 move Canvas/Menu\n5 release 30 40\n6 tap 1 2\n");
    ASSERT_TRUE(script.ok()) << script.errors.front();
    ASSERT_EQ(script.events.size(), 4U);
    EXPECT_EQ(script.events[0].kind, Kind::TapPoint);
    EXPECT_EQ(script.events[0].pointer, Pointer::Press);
    EXPECT_EQ(script.events[1].kind, Kind::TapPath);
    EXPECT_EQ(script.events[1].pointer, Pointer::Move);
    EXPECT_EQ(script.events[1].path, "Canvas/Menu");
    EXPECT_EQ(script.events[2].pointer, Pointer::Release);
    EXPECT_FLOAT_EQ(script.events[2].y, 40.0F);
    EXPECT_EQ(script.events[3].pointer, Pointer::Tap);
}

TEST(InputScript, TypesTheRestOfTheLineAsText) {
    const InputScript script = parseInputScript("4 type 볼 마스터  # a nickname\n5 TYPE x\n");
    ASSERT_TRUE(script.ok()) << script.errors.front();
    ASSERT_EQ(script.events.size(), 2U);
    EXPECT_EQ(script.events[0].kind, Kind::Text);
    // The text is kept in path. The comment and the spaces before it are cut off, while the space
    // between the words stays.
    EXPECT_EQ(script.events[0].path, "볼 마스터");
    EXPECT_EQ(script.events[1].path, "x");
}

TEST(InputScript, NamesEveryKeyboardKeyAndTheLostFocus) {
    const InputScript script = parseInputScript(
        "1 key left\n1 key Right\n1 key up\n1 key down\n1 key tab\n1 key backtab\n"
        "1 key enter\n1 key space\n1 key backspace\n1 key undo\n2 focus lost\n");
    ASSERT_TRUE(script.ok()) << script.errors.front();
    const engine::Key expected[] = {engine::Key::Left,  engine::Key::Right, engine::Key::Up,
                                    engine::Key::Down,  engine::Key::Tab,   engine::Key::BackTab,
                                    engine::Key::Enter, engine::Key::Space, engine::Key::Backspace,
                                    engine::Key::Undo};
    ASSERT_EQ(script.events.size(), std::size(expected) + 1);
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(script.events[i].kind, Kind::Key) << i;
        EXPECT_EQ(script.events[i].key, expected[i]) << i;
    }
    EXPECT_EQ(script.events.back().kind, Kind::FocusLost);
    EXPECT_EQ(script.events.back().frame, 2);
}

TEST(InputScript, OrdersByFrameKeepingTheOrderWithinAFrame) {
    // Frames 7, 2, 7, 2 become 2, 2, 7, 7, and each pair keeps the order of its lines: A before B,
    // l before escape.
    const InputScript script = parseInputScript("7 key l\n2 tap A\n7 key escape\n2 tap B\n");
    ASSERT_TRUE(script.ok());
    ASSERT_EQ(script.events.size(), 4U);
    EXPECT_EQ(script.events[0].path, "A");
    EXPECT_EQ(script.events[1].path, "B");
    EXPECT_EQ(script.events[2].key, engine::Key::L);
    EXPECT_EQ(script.events[3].key, engine::Key::Escape);
}

TEST(InputScript, EmptyAndCommentOnlyScriptsHaveNoEvents) {
    for (const char* text : {"", "\n\n", "# nothing\n   # at all"}) {
        const InputScript script = parseInputScript(text);
        EXPECT_TRUE(script.ok()) << text;
        EXPECT_TRUE(script.events.empty()) << text;
    }
}

struct BadLine {
    const char* text;
    const char* expectedPart;
};

TEST(InputScript, ReportsEachMalformedLineWithItsNumber) {
    // A first word that is a number makes a tap a point, so "10 x" is a bad pair and not a path.
    // 1e9 is finite but beyond the allowed range, and shares the message of nan and 1e999.
    const BadLine cases[] = {
        {"tap 1 2", "frame number"},
        {"-1 quit", "frame number"},
        {"1.5 quit", "frame number"},
        {"999999999999 quit", "frame number"},
        {"3", "expected an event"},
        {"3 jump", "unknown event 'jump'"},
        {"3 tap", "tap needs"},
        {"3 move", "move needs"},
        {"3 press 10", "exactly two numbers"},
        {"3 tap 10", "exactly two numbers"},
        {"3 tap 10 20 30", "exactly two numbers"},
        {"3 tap 10 x", "exactly two numbers"},
        {"3 tap 10 nan", "must be finite"},
        {"3 tap 1e9 5", "must be finite"},
        {"3 tap 5 1e999", "must be finite"},
        {"3 tap /Canvas", "empty name"},
        {"3 tap Canvas//Menu", "empty name"},
        {"3 key", "unknown key ''"},
        {"3 key f11", "unknown key 'f11'"},
        {"3 focus", "focus needs 'lost'"},
        {"3 focus gained", "focus needs 'lost'"},
        {"3 key l l", "unexpected text"},
        {"3 quit now", "unexpected text"},
        {"3 type", "type needs the text"},
    };
    for (const BadLine& c : cases) {
        const InputScript script = parseInputScript(std::string("# header\n") + c.text + "\n");
        ASSERT_EQ(script.errors.size(), 1U) << c.text;
        EXPECT_TRUE(script.events.empty()) << c.text;
        EXPECT_EQ(script.errors[0].rfind("line 2: ", 0), 0U) << script.errors[0];
        EXPECT_NE(script.errors[0].find(c.expectedPart), std::string::npos)
            << c.text << " -> " << script.errors[0];
    }
}

TEST(InputScript, KeepsGoodLinesAndCollectsEveryError) {
    const InputScript script = parseInputScript("1 quit\nbad\n2 key q\n3 key l\n");
    EXPECT_EQ(script.events.size(), 2U);
    ASSERT_EQ(script.errors.size(), 2U);
    EXPECT_EQ(script.errors[0].rfind("line 2:", 0), 0U);
    EXPECT_EQ(script.errors[1].rfind("line 3:", 0), 0U);
}

TEST(InputScript, MessagesQuoteOnlyTheStartOfAHugeWord) {
    const std::string huge(8U << 20U, 'x');
    // Fewer than the 80 bytes an excerpt may hold, because a message may quote other characters
    // before the run of x, such as the a// of the path.
    const std::string kept(60, 'x');
    for (const std::string& line : {huge + " quit", "3 " + huge, "3 tap a//" + huge,
                                    "3 key " + huge, "3 key l " + huge, "3 quit " + huge}) {
        const InputScript script = parseInputScript(line);
        ASSERT_EQ(script.errors.size(), 1U);
        const std::string& error = script.errors[0];
        EXPECT_LT(error.size(), 250U) << error.substr(0, 300);
        EXPECT_NE(error.find(kept + "... ("), std::string::npos) << error.substr(0, 300);
        EXPECT_NE(error.find(" bytes)"), std::string::npos) << error.substr(0, 300);
    }
}

TEST(InputScript, AnExcerptNeverSplitsACharacter) {
    EXPECT_EQ(messageExcerpt("Canvas/Menu"), "Canvas/Menu");
    EXPECT_EQ(messageExcerpt(std::string(80, 'a')), std::string(80, 'a'));
    // 79 ASCII bytes, then three-byte characters: the cut falls inside the first of them.
    std::string text = std::string(79, 'a');
    // Ten characters of three bytes add 30 to the 79, hence the 109 in the message. A cut at 80
    // bytes would keep one byte of the first character, so it moves back to 79.
    for (int i = 0; i < 10; ++i) {
        text += "컬";
    }
    EXPECT_EQ(messageExcerpt(text), std::string(79, 'a') + "... (109 bytes)");
}

TEST(InputScript, NulByteIsAnErrorNotATruncation) {
    // The length is given because the constructor would otherwise stop at the NUL; the 10 bytes
    // include it and the newline.
    const std::string text("1 tap A\0B\n", 10);
    const InputScript script = parseInputScript(text);
    ASSERT_EQ(script.errors.size(), 1U);
    EXPECT_NE(script.errors[0].find("NUL"), std::string::npos);
}

TEST(InputScript, LoadsAFileAndReportsUnreadableOnes) {
    // The process id keeps test runs at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("cb_input_script_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const auto file = dir / "run.txt";
    { std::ofstream(file) << "0 tap 1 2\n1 quit\n"; }
    // The stream was a temporary and is closed by now, so the whole file has been written.
    const InputScript loaded = loadInputScript(file.string());
    EXPECT_TRUE(loaded.ok());
    EXPECT_EQ(loaded.events.size(), 2U);

    // A directory exists and may even open, so the failure to read it has to be noticed as well.
    for (const auto& path : {dir / "missing.txt", dir}) {
        const InputScript bad = loadInputScript(path.string());
        ASSERT_EQ(bad.errors.size(), 1U) << path;
        EXPECT_NE(bad.errors[0].find("cannot read input script"), std::string::npos);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::sdl
