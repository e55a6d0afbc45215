/*
 * Runs text scripts of taps, keys and quits against a small headless scene and checks in which
 * frame each one arrives. parseInputScript turns the text into events, ScriptedInput feeds those
 * due before each step, and the buttons and KeyRecorder note the frame in which they react. Events
 * that cannot be carried out must end up in errors() and in the log without stopping the run.
 */
#include "engine/sdl/scripted_input.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/button.hpp"
#include "engine/component.hpp"
#include "engine/headless_runner.hpp"
#include "engine/input.hpp"
#include "engine/log.hpp"
#include "engine/time.hpp"
#include "tests/engine_sdl/test_scene.hpp"

namespace engine::sdl {
namespace {

using testing::makeBox;
using testing::makeCanvas;

// Polls two keys in each update and stores the frame with each press. Escape is tested before L,
// so two presses in one frame are recorded in that order. seen must be set before a key goes down,
// as it is used without a null check.
struct KeyRecorder : Component {
    std::vector<std::pair<std::int64_t, Key>>* seen = nullptr;

  protected:
    void update() override {
        for (Key k : {Key::Escape, Key::L}) {
            if (Input::keyDown(k)) {
                seen->emplace_back(Time::frameCount(), k);
            }
        }
    }
};

class ScriptedInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        GameObject& canvas = makeCanvas(run.scene());
        GameObject& menu = makeBox(canvas, "Menu", 0, 0, 1080, 1920);
        // Top-left quarter of the canvas: x 0..540, y 960..1920 (y up).
        GameObject& start = makeBox(menu, "Start", 0, 960, 540, 960);
        start.addComponent<Button>().onClick().add([this] { clicks.push_back(run.frame()); });
        GameObject& other = makeBox(menu, "Other", 540, 0, 540, 960);
        other.addComponent<Button>().onClick().add([this] { otherClicks.push_back(run.frame()); });
        // Exists but has no rectangle, so a tap on it fails differently from a tap on a missing
        // path.
        canvas.createChild("NoRect");
        canvas.addComponent<KeyRecorder>().seen = &keys;
        run.load();
    }

    // Runs frames 0..last, feeding the script before each.
    std::int64_t runScript(ScriptedInput& script, int last) {
        for (int f = 0; f <= last; ++f) {
            // run.frame() is the last finished frame, so + 1 names the one about to run. Feeding
            // must come before step() for the input to be seen in that same frame. A quit still
            // lets its frame run, and that frame's number is returned; -1 means no quit came.
            const bool quit = script.feed(run.runtime(), run.frame() + 1);
            run.step();
            if (quit) {
                return run.frame();
            }
        }
        return -1;
    }

    HeadlessRunner run;
    std::vector<std::int64_t> clicks;
    std::vector<std::int64_t> otherClicks;
    std::vector<std::pair<std::int64_t, Key>> keys;
};

TEST_F(ScriptedInputTest, TapsByPathAndByTopLeftPointReachButtonsInTheirFrame) {
    // Tap points have y down: (100, 100) is canvas y 1820, inside Start, and (1000, 1800) is
    // canvas y 120, inside Other.
    const InputScript parsed = parseInputScript(
        "1 tap Canvas/Menu/Start\n"
        "3 tap 100 100\n"    // near the top-left corner: Start
        "4 tap 1000 1800\n"  // near the bottom-right corner: Other
        "6 key escape\n"
        "6 key l\n");
    ASSERT_TRUE(parsed.ok());
    ScriptedInput script(parsed.events);
    EXPECT_EQ(runScript(script, 7), -1);
    EXPECT_EQ(clicks, (std::vector<std::int64_t>{1, 3}));
    EXPECT_EQ(otherClicks, (std::vector<std::int64_t>{4}));
    EXPECT_EQ(keys, (std::vector<std::pair<std::int64_t, Key>>{{6, Key::Escape}, {6, Key::L}}));
    EXPECT_TRUE(script.errors().empty());
    EXPECT_EQ(script.remaining(), 0U);
}

TEST_F(ScriptedInputTest, QuitEndsInItsFrameAndLaterEventsStayUnused) {
    const InputScript parsed = parseInputScript("2 quit\n5 tap Canvas/Menu/Start\n");
    ScriptedInput script(parsed.events);
    EXPECT_EQ(runScript(script, 9), 2);
    EXPECT_TRUE(clicks.empty());
    // The tap for frame 5 was never reached, so it still counts as remaining.
    EXPECT_EQ(script.remaining(), 1U);
}

TEST_F(ScriptedInputTest, MissingObjectsAndRectanglesAreReportedWithTheirLine) {
    // Declared before the sink, which holds a reference to it, so that it outlives the sink.
    std::vector<std::string> logged;
    ScopedLogSink sink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
    const InputScript parsed =
        parseInputScript("0 tap Canvas/Menu/Gone\n0 tap Canvas/NoRect\n1 tap Canvas/Menu/Start\n");
    ScriptedInput script(parsed.events);
    runScript(script, 1);
    ASSERT_EQ(script.errors().size(), 2U);
    // The number is the script's line, counted from 1, not the frame: both failing taps belong to
    // frame 0.
    EXPECT_EQ(script.errors()[0], "line 1: no object at 'Canvas/Menu/Gone'");
    EXPECT_EQ(script.errors()[1], "line 2: no rectangle on 'Canvas/NoRect'");
    EXPECT_EQ(clicks, (std::vector<std::int64_t>{1}));  // the run goes on
    EXPECT_EQ(logged.size(), 2U);
}

TEST_F(ScriptedInputTest, AHugeMissingPathIsQuotedShortInTheLogAndTheErrors) {
    std::vector<std::string> logged;
    ScopedLogSink sink([&](LogLevel, std::string_view text) { logged.emplace_back(text); });
    // 8 << 20 is 8388608 characters; the 7 of "Canvas/" make the 8388615 bytes expected in the
    // log.
    const InputScript parsed = parseInputScript("0 tap Canvas/" + std::string(8U << 20U, 'x'));
    ASSERT_TRUE(parsed.ok());
    ScriptedInput script(parsed.events);
    runScript(script, 1);
    ASSERT_EQ(script.errors().size(), 1U);
    EXPECT_LT(script.errors()[0].size(), 200U);
    ASSERT_EQ(logged.size(), 1U);
    EXPECT_LT(logged[0].size(), 200U);
    EXPECT_NE(logged[0].find("(8388615 bytes)"), std::string::npos) << logged[0];
}

}  // namespace
}  // namespace engine::sdl
