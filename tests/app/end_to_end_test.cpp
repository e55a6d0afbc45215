// Runs the real colorballs binary on SDL's offscreen video and dummy audio drivers (set by the
// test environment), as a player's machine without a display would.

#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "tests/app/run_binary.hpp"

namespace app {
namespace {

using testing::readFile;
using testing::runColorballs;

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps two test runs (two build trees) from sharing a folder.
        dir_ = std::filesystem::temp_directory_path() /
               ("cb_e2e_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The sounds the program keeps between starts go here, not into the user's cache.
        setenv("XDG_CACHE_HOME", path("cache").c_str(), 1);
        // The program follows the system's language; these runs read its Korean texts.
        setenv("LANGUAGE", "ko", 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }
    // Puts the data directory in front of the given arguments. Two starts within one test that
    // both use this share the same directory, so the second finds what the first one stored.
    std::vector<std::string> withData(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--data-dir", path("data")});
        return args;
    }

    std::filesystem::path dir_;
};

TEST_F(EndToEnd, FramesWriteAScreenshotOfTheWindowSizeAndADumpOfTheScene) {
    const auto run = runColorballs(withData({"--frames", "5", "--seed", "7", "--screenshot",
                                             path("shot.png"), "--dump", path("scene.json")}),
                                   dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;

    // The loaded surface and its converted copy belong to the test and are freed once the pixels
    // have been counted.
    SDL_Surface* loaded = IMG_Load(path("shot.png").c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The default window is half the 1080 by 1920 canvas in each direction, so canvas positions
    // are halved to find them in the picture.
    EXPECT_EQ(loaded->w, 540);
    EXPECT_EQ(loaded->h, 960);
    // The menu's title is drawn: bright pixels in its band (canvas 100..290 from the top, halved).
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
    ASSERT_NE(rgba, nullptr);
    int bright = 0;
    for (int y = 50; y < 145; ++y) {
        // Rows are stepped by pitch, which is in bytes and may be more than 540 * 4 when SDL pads
        // them.
        const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < 540; ++x) {
            // A pixel counts only when its three colour bytes are all above 200, which means near
            // white; a strong single hue does not count. The fourth byte, alpha, is not looked at.
            bright += row[x * 4] > 200 && row[x * 4 + 1] > 200 && row[x * 4 + 2] > 200 ? 1 : 0;
        }
    }
    // The band holds 95 rows of 540 pixels, 51300 in all, so 2000 asks for about 4 percent of it:
    // enough to rule out stray highlights without depending on exact glyph shapes.
    EXPECT_GT(bright, 2000) << "the title should be visible";
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);

    const auto dump = nlohmann::json::parse(readFile(path("scene.json")));
    EXPECT_EQ(dump["frame"], 4) << "the index of the last of five frames";
    EXPECT_EQ(dump["canvas"], nlohmann::json::parse("[1080, 1920]"));
    ASSERT_TRUE(dump["objects"].is_array());
    ASSERT_FALSE(dump["objects"].empty());
    // The checks on the title sit inside an if, so without this flag a dump that lacks the title
    // would pass.
    bool sawTitle = false;
    for (const auto& o : dump["objects"]) {
        EXPECT_TRUE(o.contains("path"));
        EXPECT_TRUE(o["active"].is_boolean());
        if (o["path"] == "Canvas/Menu/Frame/Title") {
            sawTitle = true;
            EXPECT_EQ(o["text"], "컬러볼");
            EXPECT_EQ(o["rect"].size(), 4U);
        }
    }
    EXPECT_TRUE(sawTitle);
    // Pins the order of the dump as well as its content: the camera comes first.
    EXPECT_EQ(dump["objects"][0]["path"], "Main Camera");
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "data"));
}

// The program starts in the language the environment asks for, in gettext's order of the
// variables: Korean for a Korean locale, English for any other, Korean when none is set.
TEST_F(EndToEnd, TheEnvironmentChoosesTheLanguage) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> set;
        const char* title;
    };
    const std::vector<Case> cases = {
        {{{"LANG", "ko_KR.UTF-8"}}, "컬러볼"},
        {{{"LANG", "C.UTF-8"}}, "Colorballs"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "ko_KR.UTF-8"}}, "컬러볼"},
        {{{"LANG", "ko_KR.UTF-8"}, {"LANGUAGE", "en_GB:ko"}}, "Colorballs"},
        {{}, "컬러볼"},
    };
    const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* name : variables) {
        const char* value = std::getenv(name);
        saved.emplace_back(name,
                           value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
    for (const Case& c : cases) {
        for (const char* name : variables) {
            unsetenv(name);
        }
        for (const auto& [name, value] : c.set) {
            setenv(name, value, 1);
        }
        std::filesystem::remove_all(path("data"));
        const auto run =
            runColorballs(withData({"--frames", "2", "--dump", path("scene.json")}), dir_);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto dump = nlohmann::json::parse(readFile(path("scene.json")));
        std::string title;
        for (const auto& o : dump["objects"]) {
            if (o["path"] == "Canvas/Menu/Frame/Title") {
                title = o["text"];
            }
        }
        EXPECT_EQ(title, c.title) << c.set.size() << " variables set";
    }
    for (const auto& [name, value] : saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
}

TEST_F(EndToEnd, AScriptCanQuitEarlyAndTheDumpShowsThatFrame) {
    {
        // The stream is a temporary, closed at the end of the statement, so the whole script is on
        // disk before the program starts to read it.
        std::ofstream(path("run.txt")) << "# tap the title, then leave\n"
                                          "1 tap Canvas/Menu/Frame/Title\n"
                                          "2 tap 540 960\n"
                                          "3 key l\n"
                                          "4 quit\n"
                                          "50 key escape  # never reached\n";
    }
    const auto run = runColorballs(
        withData({"--frames", "100", "--input", path("run.txt"), "--dump", path("scene.json")}),
        dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The quit stands at frame 4, and that frame is still finished and dumped. With the quit
    // ignored the run would go on to its limit and the dump would say 99.
    EXPECT_EQ(nlohmann::json::parse(readFile(path("scene.json")))["frame"], 4);
}

TEST_F(EndToEnd, AHugeScriptLineIsQuotedShortOnStandardError) {
    // 8 << 20 is 8388608 characters, far more than any message should repeat.
    const std::string huge(8U << 20U, 'x');
    { std::ofstream(path("bad.txt")) << "0 key " << huge << "\n"; }
    const auto bad = runColorballs(withData({"--frames", "2", "--input", path("bad.txt")}), dir_);
    // Code 2 means the script was rejected when read. The tap further down is valid as text and
    // fails only while running, which gives code 1.
    EXPECT_EQ(bad.exitCode, 2);
    // The failure text is cut to 300 characters too, or a failing check would itself print the
    // megabytes.
    EXPECT_LT(bad.err.size(), 1000U) << bad.err.substr(0, 300);
    EXPECT_NE(bad.err.find("line 1:"), std::string::npos) << bad.err.substr(0, 300);

    // A well-formed tap on an object that is not there is reported in the log and at the end.
    { std::ofstream(path("missing.txt")) << "0 tap Canvas/" << huge << "\n"; }
    const auto missing =
        runColorballs(withData({"--frames", "2", "--input", path("missing.txt")}), dir_);
    EXPECT_EQ(missing.exitCode, 1);
    // The limit is twice that of the first case because this problem is printed in two places.
    EXPECT_LT(missing.err.size(), 2000U) << missing.err.substr(0, 300);
    EXPECT_NE(missing.err.find("no object at"), std::string::npos) << missing.err.substr(0, 300);
}

TEST_F(EndToEnd, EscapeOnTheMenuQuitsTheApplication) {
    { std::ofstream(path("run.txt")) << "3 key escape\n"; }
    const auto run = runColorballs(
        withData({"--frames", "100", "--input", path("run.txt"), "--dump", path("scene.json")}),
        dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The key comes in frame 3 and must end the run in that same frame. Other tests send escape in
    // frame 11, where it closes the how-to-play panel instead, so the early frame number matters.
    EXPECT_EQ(nlohmann::json::parse(readFile(path("scene.json")))["frame"], 3);
}

// Waits until the game started as `pid` holds the lock of `lockFile` (it writes its process id
// there), which it takes after its signal handlers are in place; a minute stands for "never".
void awaitLock(const std::filesystem::path& lockFile, pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (readFile(lockFile) != std::to_string(pid) + "\n" &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

TEST_F(EndToEnd, SigtermEndsALongRunThroughTheQuitPath) {
    const auto lockFile = dir_ / "data" / "instance.lock";
    // Sent once the game runs, however slowly a busy machine starts it.
    const auto run =
        runColorballs(withData({"--frames", "100000000", "--dump", path("scene.json")}), dir_,
                      [&lockFile](pid_t pid) {
                          awaitLock(lockFile, pid);
                          kill(pid, SIGTERM);
                      });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dump = nlohmann::json::parse(readFile(path("scene.json")));
    EXPECT_GE(dump["frame"].get<long long>(), 0);
    EXPECT_LT(dump["frame"].get<long long>(), 100000000 - 1);
}

// The text of one stored value, read as another program would; "(none)" when it cannot be read.
std::string storedText(const std::filesystem::path& file, const char* key) {
    sqlite3* db = nullptr;
    std::string value = "(none)";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &statement,
                               nullptr) == SQLITE_OK) {
            sqlite3_bind_text(statement, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(statement) == SQLITE_ROW) {
                value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            }
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

// Another program writes over the store's log while the game runs: at the quit the game does not
// copy it into the file (which would put garbage over the file's pages, and the next start would
// lose every value), says so, and keeps every value in a new file.
TEST_F(EndToEnd, AStoreLogOverwrittenDuringTheRunLosesNothingAtTheQuit) {
    const auto file = dir_ / "data" / "prefs.sqlite3";
    const auto log = file.string() + "-wal";
    ASSERT_EQ(runColorballs(withData({"--frames", "5"}), dir_).exitCode, 0);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "INSERT INTO prefs(key, value) VALUES('probe', 12345)", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const auto lockFile = dir_ / "data" / "instance.lock";
    const auto run = runColorballs(withData({"--frames", "100000000"}), dir_, [&](pid_t pid) {
        awaitLock(lockFile, pid);
        // Once the running game has committed to its log, the log is overwritten whole.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        // A log not made yet reads as empty (file_size answers uintmax_t(-1) on an error).
        const auto logSize = [&] {
            std::error_code error;
            const std::uintmax_t size = std::filesystem::file_size(log, error);
            return error ? std::uintmax_t{0} : size;
        };
        std::uintmax_t size = 0;
        while ((size = logSize()) <= 32 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (size <= 32 || size > (std::uintmax_t{64} << 20)) {
            ADD_FAILURE()
                << "no commit in the running game's log within a minute, or a log past 64 MiB: "
                << size << " bytes";
        } else {
            std::fstream out(log, std::ios::in | std::ios::out | std::ios::binary);
            for (std::uintmax_t i = 0; i < size; ++i) {
                out.put(static_cast<char>((i * 131 + 17) % 251));
            }
        }
        kill(pid, SIGTERM);
    });
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("was damaged while the game ran"), std::string::npos) << run.err;
    EXPECT_EQ(storedText(file, "probe"), "12345");
    // And the next start reads it as it is, moving nothing aside.
    const auto next = runColorballs(withData({"--frames", "5"}), dir_);
    ASSERT_EQ(next.exitCode, 0) << next.err;
    EXPECT_EQ(next.err.find("unusable"), std::string::npos) << next.err;
    EXPECT_EQ(storedText(file, "probe"), "12345");
}

TEST_F(EndToEnd, ASecondCopyOnTheSameDataDirectoryIsRefusedWithAMessage) {
    const auto lockFile = dir_ / "data" / "instance.lock";
    std::filesystem::create_directories(dir_ / "second");
    testing::RunResult second;
    const auto first = runColorballs(withData({"--frames", "100000000"}), dir_, [&](pid_t pid) {
        awaitLock(lockFile, pid);
        second = runColorballs(withData({"--frames", "5"}), dir_ / "second");
        kill(pid, SIGTERM);
    });
    EXPECT_EQ(second.exitCode, 3);
    EXPECT_NE(second.err.find("already running"), std::string::npos) << second.err;
    // Refused before the store was opened: the message is all it printed.
    EXPECT_EQ(std::count(second.err.begin(), second.err.end(), '\n'), 1) << second.err;
    EXPECT_EQ(first.exitCode, 0) << first.err;

    // Once the first copy has ended, the directory is free again.
    const auto third = runColorballs(withData({"--frames", "5"}), dir_);
    EXPECT_EQ(third.exitCode, 0) << third.err;
}

TEST_F(EndToEnd, BadCommandLinesAndScriptsExitNonZeroWithAMessage) {
    { std::ofstream(path("bad.txt")) << "0 tap 1 2\n1 jump\n"; }
    // These go to the program without --data-dir, so a new case must be one that it rejects; a
    // case that ran on would use the default data directory. The first line of bad.txt is well
    // formed, which shows that the message counts lines rather than naming the first.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"--frames", "zero"}, "--frames needs a whole number"},
        {{"--screenshot", "x.png"}, "--screenshot needs --frames"},
        {{"--seed"}, "--seed needs a value"},
        {{"--frames", "2", "--input", path("bad.txt")}, "line 2: unknown event 'jump'"},
        {{"--frames", "2", "--input", path("missing.txt")}, "cannot read input script"},
    };
    for (const auto& [args, message] : cases) {
        const auto run = runColorballs(args, dir_);
        EXPECT_EQ(run.exitCode, 2) << message;
        EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    }
}

TEST_F(EndToEnd, OutputsThatCannotBeWrittenOrTapsOnMissingObjectsFailTheRun) {
    { std::ofstream(path("run.txt")) << "1 tap Canvas/Nowhere\n"; }
    // The parent folders of the picture do not exist. The run itself is fine, but a requested
    // output that is not written must still turn the exit code to 1.
    const auto bad = runColorballs(
        withData({"--frames", "3", "--screenshot", path("no/such/dir/shot.png")}), dir_);
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("could not write"), std::string::npos) << bad.err;

    const auto missing =
        runColorballs(withData({"--frames", "3", "--input", path("run.txt")}), dir_);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("line 1: no object at 'Canvas/Nowhere'"), std::string::npos)
        << missing.err;
}

TEST_F(EndToEnd, KeysAloneStartEasyClearAGroupAndScore) {
    // Escape closes the how-to-play panel of the first start. Tab walks the menu's buttons
    // from the top row (the leaderboard and rate buttons, then Easy), Enter starts Easy; the
    // arrows walk the bottom row and Space presses each ball, so some press meets a group.
    std::ofstream script(path("run.txt"));
    script << "11 key escape\n25 key tab\n26 key tab\n27 key tab\n28 key enter\n58 key down\n";
    // Each round takes 12 frames: press, then move right 6 frames later. Round 0 uses frames 59
    // and 65, round 9 uses 167 and 173. The run ends with frame 212, which leaves 39 frames after
    // the last key.
    for (int i = 0; i < 10; ++i) {
        script << 59 + 12 * i << " key space\n" << 65 + 12 * i << " key right\n";
    }
    // Closed by hand because this stream has a name: its destructor would run only at the end of
    // the test, and the program could read a script with its tail still in the buffer.
    script.close();
    // The fixed seed makes the keys meet the same board in every run.
    const auto run = runColorballs(withData({"--frames", "213", "--seed", "7", "--input",
                                             path("run.txt"), "--dump", path("scene.json")}),
                                   dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::string score;
    bool gameShown = false;
    std::string mode;
    const auto dump = nlohmann::json::parse(readFile(path("scene.json")));
    for (const auto& object : dump["objects"]) {
        if (object["path"] == "Canvas/Game/Top/Frame/Score") {
            score = object["text"];
        }
        if (object["path"] == "Canvas/Game") {
            gameShown = object["active"];
        }
        if (object["path"] == "Canvas/Game/Top/Frame/Mode") {
            // value() gives an empty string when the object has no text, where operator[] on a
            // constant object requires the key to be there.
            mode = object.value("text", "");
        }
    }
    EXPECT_TRUE(gameShown);
    EXPECT_EQ(mode, "쉬운 난이도");
    // An object that was not found leaves the string empty, and an empty string would pass the
    // next check.
    EXPECT_NE(score, "");
    EXPECT_NE(score, "Score: 0");
}

TEST_F(EndToEnd, ALostFocusPausesTheGame) {
    {
        // The how-to-play panel of the first start closed with the back key, then a game.
        std::ofstream(path("run.txt")) << "11 key escape\n"
                                          "25 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
                                          "63 focus lost\n";
    }
    const auto run = runColorballs(
        withData({"--frames", "93", "--input", path("run.txt"), "--dump", path("scene.json")}),
        dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Stays false when the dump has no pause object, so a renamed path fails the test too.
    bool paused = false;
    const auto dump = nlohmann::json::parse(readFile(path("scene.json")));
    for (const auto& object : dump["objects"]) {
        if (object["path"] == "Canvas/Pause") {
            paused = object["active"];
        }
    }
    EXPECT_TRUE(paused);
}

TEST_F(EndToEnd, SoundsAreKeptInTheCacheDirectoryAndOneThatCannotBeWrittenIsAWarning) {
    const auto first = runColorballs(withData({"--frames", "2"}), dir_);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    for (const char* name : {"bgm_menu", "bgm_game", "click", "color_5"}) {
        EXPECT_TRUE(
            std::filesystem::exists(dir_ / "cache" / "colorballs" / (name + std::string(".clip"))))
            << name;
    }

    { std::ofstream(path("blocked")) << "a file where the cache directory would be"; }
    // A path below a regular file cannot become a directory, whatever rights the user running the
    // test has. SetUp sets the variable again for the next test.
    setenv("XDG_CACHE_HOME", path("blocked").c_str(), 1);
    const auto blocked = runColorballs(withData({"--frames", "2"}), dir_);
    // Without a cache the program must still run to the end; only the warning tells of it.
    ASSERT_EQ(blocked.exitCode, 0) << blocked.err;
    EXPECT_NE(blocked.err.find("[warning] sound cache: could not make"), std::string::npos)
        << blocked.err;
}

TEST_F(EndToEnd, LogsWarningsByDefaultAndMoreWhenAsked) {
    // SDL's ALSA driver, which on a machine without a sound card would print its complaints.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    const auto plain = runColorballs(withData({"--frames", "2"}), dir_);
    // Restored before the first check, since a failed ASSERT leaves the test at once and later
    // starts would inherit the ALSA driver.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_EQ(plain.err.find("[info]"), std::string::npos) << plain.err;
    EXPECT_EQ(plain.err.find("ALSA"), std::string::npos) << plain.err;

    const auto verbose = runColorballs(withData({"--frames", "2", "--verbose"}), dir_);
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    EXPECT_NE(verbose.err.find("[info] data directory: "), std::string::npos) << verbose.err;

    struct Case {
        const char* value;
        bool infoShown;
        bool complaint;
    };
    // The upper case ERROR draws no complaint, so it is accepted as a level. An unknown word is
    // complained about and leaves info lines off, as by default.
    for (const Case& c :
         {Case{"info", true, false}, Case{"ERROR", false, false}, Case{"loud", false, true}}) {
        setenv("COLORBALLS_LOG", c.value, 1);
        const auto run = runColorballs(withData({"--frames", "2"}), dir_);
        // Cleared before the ASSERT for the same reason as the audio driver above.
        unsetenv("COLORBALLS_LOG");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err.find("[info]") != std::string::npos, c.infoShown) << c.value << run.err;
        EXPECT_EQ(
            run.err.find("[warning] COLORBALLS_LOG='loud' is not a log level") != std::string::npos,
            c.complaint)
            << c.value << run.err;
    }
}

TEST_F(EndToEnd, HelpAndVersionPrintAndSucceed) {
    // The help follows the locale; this checks the English one whatever the machine's is.
    const char* before = std::getenv("LANGUAGE");
    const std::string saved = before != nullptr ? before : "";
    setenv("LANGUAGE", "en", 1);
    const auto help = runColorballs({"--help"}, dir_);
    if (before != nullptr) {
        setenv("LANGUAGE", saved.c_str(), 1);
    } else {
        unsetenv("LANGUAGE");
    }
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--screenshot PATH"), std::string::npos);
    const auto version = runColorballs({"--version"}, dir_);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("colorballs ", 0), 0U);
    EXPECT_NE(version.out.find("\nLicence: MIT"), std::string::npos);
    EXPECT_NE(help.out.find("--verbose"), std::string::npos);
    EXPECT_NE(help.out.find("end the game at once"), std::string::npos);
}

}  // namespace
}  // namespace app
