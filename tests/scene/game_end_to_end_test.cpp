// The real colorballs binary played through input scripts on SDL's offscreen video driver: a
// game is started, played with an item, paused and left; the program is started again on the same
// data directory and the game is continued. The saved game is read back from the store, and the
// screenshots are checked for their size.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_data.hpp"
#include "tests/app/run_binary.hpp"
#include "ui/how_to_play.hpp"

namespace {

using app::testing::readFile;
using app::testing::runColorballs;

class GameEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("cb_game_e2e_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // The sounds the program keeps between starts go here, not into the user's cache.
        setenv("XDG_CACHE_HOME", path("cache").c_str(), 1);
        // The program follows the system's language; these runs read its Korean texts.
        setenv("LANGUAGE", "ko", 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    // Runs the program for `frames` frames on the data directory with a script.
    app::testing::RunResult play(const std::string& name, int frames, const std::string& script,
                                 const std::string& windowSize) {
        std::ofstream(path(name + ".txt")) << script;
        return runColorballs(
            {"--data-dir", path("data"), "--seed", "11", "--frames", std::to_string(frames),
             "--window-size", windowSize, "--input", path(name + ".txt"), "--screenshot",
             path(name + ".png"), "--dump", path(name + ".json")},
            dir_);
    }

    // The data directory of a player who has played before: the how-to-play panel of the first
    // start has been shown.
    void seenHowToPlay() {
        std::filesystem::create_directories(dir_ / "data");
        engine::ScopedPrefs prefs(std::make_unique<engine::SqlitePrefStore>(dir_ / "data"));
        GuardedPrefs::SetInt(FirstStartGuide::kShownKey, 1);
        GuardedPrefs::Save();
    }

    std::optional<SaveInfo> storedGame() {
        engine::SqlitePrefStore store(dir_ / "data");
        return persistence::decodeSaveData(store.getString("SaveData"));
    }

    static void expectPicture(const std::string& file, int width, int height) {
        SDL_Surface* picture = IMG_Load(file.c_str());
        ASSERT_NE(picture, nullptr) << IMG_GetError();
        EXPECT_EQ(picture->w, width);
        EXPECT_EQ(picture->h, height);
        SDL_FreeSurface(picture);
    }

    std::filesystem::path dir_;
};

// The dump's entry of one object.
nlohmann::json object(const nlohmann::json& dump, const std::string& objectPath) {
    for (const auto& o : dump["objects"]) {
        if (o["path"] == objectPath) {
            return o;
        }
    }
    ADD_FAILURE() << "no " << objectPath << " in the dump";
    return nlohmann::json::object();
}

int emptyCells(const SaveInfo& info) {
    int empty = 0;
    for (const auto& column : info.current_balls_) {
        for (const auto& cell : column) {
            empty += cell.has_value() ? 0 : 1;
        }
    }
    return empty;
}

TEST_F(GameEndToEnd, AGameLeftFromThePauseScreenIsContinuedAfterARestart) {
    // The how-to-play panel of the first start closed with the back key; Normal mode; the bomb
    // item on a ball in the middle of the board; pause; leave.
    const auto first = play("first", 113,
                            "11 key escape\n"
                            "25 tap Canvas/Menu/Frame/Modes/Content/Normal\n"
                            "48 tap Canvas/Game/Bottom/Frame/Bomb\n"
                            "49 tap 540 1000\n"
                            "73 tap Canvas/Game/Top/Frame/Pause\n"
                            "93 tap Canvas/Pause/Card/Leave\n",
                            "540x960");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    expectPicture(path("first.png"), 540, 960);
    const auto menu = nlohmann::json::parse(readFile(path("first.json")));
    EXPECT_EQ(object(menu, "Canvas/Menu")["active"], true);
    EXPECT_EQ(object(menu, "Canvas/Game")["active"], false);
    EXPECT_EQ(object(menu, "Canvas/Menu/Frame/Continue")["active"], true);

    const std::optional<SaveInfo> saved = storedGame();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->current_level_, 1);
    // The bomb removed n balls for n * n * 3 points; as many cells are empty now.
    const int removed = static_cast<int>(std::lround(std::sqrt(saved->scores_ / 3.0)));
    EXPECT_GE(removed, 10);
    EXPECT_EQ(removed * removed * 3, saved->scores_);
    EXPECT_EQ(emptyCells(*saved), removed);
    const std::string scoreText = "Score: " + std::to_string(saved->scores_);
    EXPECT_EQ(object(menu, "Canvas/Game/Top/Frame/Score")["text"], scoreText);

    // The program again, in a 3:4 window: continue the saved game.
    const auto second = play("second", 40, "12 tap Canvas/Menu/Frame/Continue/Button\n", "720x960");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    expectPicture(path("second.png"), 720, 960);
    const auto game = nlohmann::json::parse(readFile(path("second.json")));
    EXPECT_EQ(object(game, "Canvas/Game")["active"], true);
    EXPECT_EQ(object(game, "Canvas/Menu")["active"], false);
    EXPECT_EQ(object(game, "Canvas/Game/Top/Frame/Mode")["text"], "보통 난이도");
    EXPECT_EQ(object(game, "Canvas/Game/Top/Frame/Score")["text"], scoreText);
    EXPECT_EQ(object(game, "Canvas/Game/Top/Frame/Time")["active"], false);
    EXPECT_EQ(object(game, "Canvas/Menu/Frame/Continue")["active"], false);

    // Quitting during the continued game saved it again on the way out: the same game.
    const std::optional<SaveInfo> again = storedGame();
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(*again, *saved);
}

// Easy mode, then the three bombs used on the bottom row of the board's middle column, which
// always holds a ball.
std::string useBombs(int first, int count) {
    std::string script;
    for (int i = 0; i < count; ++i) {
        const int frame = first + i * 30;
        script += std::to_string(frame) + " tap Canvas/Game/Bottom/Frame/Bomb\n" +
                  std::to_string(frame + 1) + " tap 540 1666\n";
    }
    return script;
}

TEST_F(GameEndToEnd, AdvertisementsRefillTheBombsOnceAndContinueALostGame) {
    seenHowToPlay();
    const std::string dialog = "Canvas/Dialogs/DialogWindow1";
    // Three bombs used; the empty button offers an advertisement (ready from frame 90), which
    // runs its 5 s.
    const std::string watch = "12 tap Canvas/Menu/Frame/Modes/Content/Easy\n" + useBombs(40, 3) +
                              "130 tap Canvas/Game/Bottom/Frame/Bomb\n"
                              "133 tap " +
                              dialog + "/Yes\n";
    ASSERT_EQ(play("watch", 140, watch, "540x960").exitCode, 0);
    const auto during = nlohmann::json::parse(readFile(path("watch.json")));
    EXPECT_EQ(object(during, "HouseAd")["active"], true);
    EXPECT_EQ(object(during, "HouseAd/Frame/Close")["button"]["interactable"], true);
    EXPECT_EQ(object(during, "HouseAd/Frame/Countdown")["text"], "보상까지 5초");

    ASSERT_EQ(play("watched", 300, watch, "540x960").exitCode, 0);
    const auto watched = nlohmann::json::parse(readFile(path("watched.json")));
    EXPECT_EQ(object(watched, "HouseAd")["active"], false);
    EXPECT_EQ(object(watched, "Canvas/Game/Bottom/Frame/Bomb/Count")["text"], "10");
    EXPECT_EQ(object(watched, "Canvas/Game/Bottom/Frame/Bomb/Count")["active"], true);

    // The ten used as well: the button now refuses.
    const std::string refuse =
        watch + useBombs(310, 10) + "610 tap Canvas/Game/Bottom/Frame/Bomb\n";
    ASSERT_EQ(play("refused", 620, refuse, "540x960").exitCode, 0);
    const auto refused = nlohmann::json::parse(readFile(path("refused.json")));
    EXPECT_EQ(object(refused, "Canvas/Game/Bottom/Frame/Bomb/Buy")["active"], true);
    EXPECT_EQ(object(refused, dialog)["active"], true);
    EXPECT_EQ(object(refused, dialog + "/Notice")["text"], "더는 아이템을 보상받을 수 없습니다.");
    const std::string score = object(refused, "Canvas/Game/Top/Frame/Score")["text"];

    // The game lost with the L key and continued by a second advertisement: the same score on a
    // full new board, the game-over screen gone.
    const std::string lose = refuse + "625 tap " + dialog + "/Ok\n640 key l\n" +
                             "670 tap Canvas/GameOver/Card/Continue\n";
    ASSERT_EQ(play("continued", 840, lose, "540x960").exitCode, 0);
    const auto continued = nlohmann::json::parse(readFile(path("continued.json")));
    EXPECT_EQ(object(continued, "Canvas/GameOver/Card/Score")["text"], score);
    EXPECT_EQ(object(continued, "Canvas/GameOver")["active"], false);
    EXPECT_EQ(object(continued, "Canvas/Game")["active"], true);
    EXPECT_EQ(object(continued, "Canvas/Game/Top/Frame/Score")["text"], score);
    int balls = 0;
    for (const auto& o : continued["objects"]) {
        const std::string p = o["path"];
        balls += p.starts_with("Canvas/Game/Board/") && p.find('/', 18) == std::string::npos &&
                 o["active"] == true;
    }
    EXPECT_EQ(balls, 11 * 15);
}

TEST_F(GameEndToEnd, WithoutAdvertisementsTheContinueButtonAnswersThatNoneIsReady) {
    std::ofstream(path("none.txt")) << "12 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
                                       "40 key l\n"
                                       "100 tap Canvas/GameOver/Card/Continue\n";
    const auto run = runColorballs({"--data-dir", path("data"), "--ads", "none", "--frames", "110",
                                    "--input", path("none.txt"), "--dump", path("none.json")},
                                   dir_);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto dump = nlohmann::json::parse(readFile(path("none.json")));
    EXPECT_EQ(object(dump, "HouseAd")["active"], false);
    EXPECT_EQ(object(dump, "Canvas/Dialogs/DialogWindow1/Notice")["text"],
              "아직 광고가 준비되지 않아 시청할 수 없습니다.");
    EXPECT_EQ(object(dump, "Canvas/GameOver")["active"], true);
}

TEST_F(GameEndToEnd, ATerminationSignalDuringAGameSavesIt) {
    // The how-to-play panel of the first start closed with the back key, then a game.
    std::ofstream(path("hard.txt"))
        << "11 key escape\n25 tap Canvas/Menu/Frame/Modes/Content/Hard\n";
    // The signal must come once the game is under way. A loaded machine can be slow to reach
    // frame 25; the run then says that the tap was never used, and is tried again with a longer
    // wait.
    app::testing::RunResult run;
    for (const int seconds : {4, 10, 25}) {
        std::filesystem::remove_all(path("data"));
        run = runColorballs(
            {"--data-dir", path("data"), "--frames", "100000000", "--input", path("hard.txt")},
            dir_, [seconds](pid_t pid) {
                std::this_thread::sleep_for(std::chrono::seconds(seconds));
                kill(pid, SIGTERM);
            });
        if (run.err.find("were not used") == std::string::npos) {
            break;
        }
    }
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ASSERT_EQ(run.err.find("were not used"), std::string::npos) << "the game never started";
    const std::optional<SaveInfo> saved = storedGame();
    ASSERT_TRUE(saved.has_value()) << run.err;
    EXPECT_EQ(saved->current_level_, 2);
    EXPECT_EQ(saved->scores_, 0);
    EXPECT_EQ(emptyCells(*saved), 0);
}

TEST_F(GameEndToEnd, EveryWindowShapeDrawsTheMenuAtItsSize) {
    for (const char* size : {"540x960", "480x1040", "800x800"}) {
        SCOPED_TRACE(size);
        const auto run = play(std::string("menu_") + size, 12, "# nothing to do\n", size);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string text(size);
        const auto x = text.find('x');
        expectPicture(path(std::string("menu_") + size + ".png"), std::stoi(text.substr(0, x)),
                      std::stoi(text.substr(x + 1)));
        const auto dump =
            nlohmann::json::parse(readFile(path(std::string("menu_") + size + ".json")));
        EXPECT_EQ(object(dump, "Canvas/Menu/Frame/Title")["text"], "컬러볼");
    }
}

// Three Easy games, two with a bomb's points and one with none, end by the L key; the program is
// started again and a fourth game's pause screen lists them best first, as does the leaderboard
// screen of a third start. The rows come back from the preference file.
TEST_F(GameEndToEnd, FinishedGamesAreRankedOnThePauseScreenAndTheLeaderboardAfterARestart) {
    seenHowToPlay();
    const std::string bomb = " tap Canvas/Game/Bottom/Frame/Bomb\n";
    const auto games = play("games", 270,
                            "12 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
                            "35" +
                                bomb +
                                "36 tap 540 1000\n"
                                "60 key l\n"
                                "85 tap Canvas/GameOver/Card/Menu\n"
                                "110 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
                                "140 key l\n"
                                "165 tap Canvas/GameOver/Card/Menu\n"
                                "190 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
                                "213" +
                                bomb +
                                "214 tap 540 1000\n"
                                "240 key l\n",
                            "540x960");
    ASSERT_EQ(games.exitCode, 0) << games.err;
    const auto over = nlohmann::json::parse(readFile(path("games.json")));
    const std::string rank = object(over, "Canvas/GameOver/Card/Rank")["text"];
    EXPECT_TRUE(rank == "1위" || rank == "2위") << rank;

    // The rows of a list as the dump shows them: (rank, score) of each active row, top down.
    auto rows = [](const nlohmann::json& dump, const std::string& list) {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < 10; ++i) {
            const std::string cell = list + "/Content/Cell " + std::to_string(i);
            bool found = false;
            for (const auto& o : dump["objects"]) {
                found = found || (o["path"] == cell && o["active"] == true);
            }
            if (found) {
                out.emplace_back(
                    object(dump, cell + "/Rank")["text"],
                    std::stoi(object(dump, cell + "/Score")["text"].get<std::string>()));
            }
        }
        return out;
    };
    auto expectRanked = [](const std::vector<std::pair<std::string, int>>& ranked) {
        ASSERT_EQ(ranked.size(), 3u);
        for (std::size_t i = 0; i < ranked.size(); ++i) {
            EXPECT_EQ(ranked[i].first, std::to_string(i + 1));
            if (i > 0) {
                EXPECT_GE(ranked[i - 1].second, ranked[i].second);
            }
        }
        EXPECT_GT(ranked[0].second, 0);
        EXPECT_EQ(ranked[2].second, 0);
    };

    const auto paused = play("paused", 90,
                             "12 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
                             "50 tap Canvas/Game/Top/Frame/Pause\n",
                             "540x960");
    ASSERT_EQ(paused.exitCode, 0) << paused.err;
    const auto pause = nlohmann::json::parse(readFile(path("paused.json")));
    const auto onPause = rows(pause, "Canvas/Pause/Card/Ranking");
    expectRanked(onPause);

    const auto board = play("board", 40, "12 tap Canvas/Menu/Frame/Leaderboard\n", "600x600");
    ASSERT_EQ(board.exitCode, 0) << board.err;
    expectPicture(path("board.png"), 600, 600);
    const auto screen = nlohmann::json::parse(readFile(path("board.json")));
    EXPECT_EQ(object(screen, "Canvas/Leaderboard")["active"], true);
    EXPECT_EQ(rows(screen, "Canvas/Leaderboard/Card/List"), onPause);
}

}  // namespace
