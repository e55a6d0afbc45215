/*
 * Drives the real game scene for board tests. Construction starts the fixture and then a mode;
 * load() swaps in a known grid and waits for it to settle, after which tap() and step() advance
 * frames and the getters read the game's singletons, so nothing is cached here. Broken
 * preconditions throw instead of returning a status.
 */
#include "tests/board/game_board.hpp"

#include <stdexcept>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "flow/score_manager.hpp"
#include "tests/board/local_board.hpp"
#include "tests/support/audio_events.hpp"
#include "ui/screen_stack_controller.hpp"

namespace board_test {

GameBoard::GameBoard(GameMode mode, std::uint64_t seed)
    : GameBoard(game_test::GameFixtureOptions{.seed = seed}, mode) {}

GameBoard::GameBoard(game_test::GameFixtureOptions options, GameMode mode) : game_(options) {
    game_.start();
    game_.startMode(mode);
}

ColoredBallManager& GameBoard::board() {
    return ColoredBallManager::Instance();
}

const BallGrid& GameBoard::grid() {
    const BallGrid* grid = board().CurrentBalls();
    if (grid == nullptr) {
        throw std::logic_error("no grid");
    }
    return *grid;
}

void GameBoard::load(const BallInfoGrid& grid) {
    board().InitBalls();
    MiddlePanelManager::Instance().RudeSpawn(grid);
    // Waits up to 120 frames by default. Throwing here keeps a test from counting frames from a
    // board that is still moving.
    if (!idle()) {
        throw std::runtime_error("the board did not land");
    }
}

void GameBoard::tap(int x, int y) {
    if (!game_.tapBall(x, y)) {
        throw std::logic_error("no ball at (" + std::to_string(x) + ", " + std::to_string(y) + ")");
    }
}

int GameBoard::score() const {
    return ScoreManager::Instance().Score();
}

bool GameBoard::gameOver() const {
    return ScreenStackController::getInstance().getScreenHead() == EnumScreen::GAME_OVER;
}

std::vector<std::string> GameBoard::soundsOfLastFrame() {
    return test_support::clipsPlayed(game_.audio(), engine::HeadlessAudioDevice::Kind::OneShot,
                                     game_.frame());
}

BallInfoGrid checkerWith(const std::vector<std::string>& marks, int height) {
    // Value initialisation leaves the rows from `height` upwards empty.
    BallInfoGrid grid{};
    for (int x = 0; x < kBoardColumns; ++x) {
        for (int y = 0; y < height; ++y) {
            grid[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] =
                BallInfo{(x + y) % 2 == 0 ? 0 : 2};
        }
    }
    // Painted last so that marks override the pattern; with no marks the checkerboard stays whole.
    paintRows(grid, marks);
    return grid;
}

BallInfoGrid keepGoing(BallInfoGrid grid) {
    // Rows 13 and 14 of column 10 become a pair. The parameter is a copy, so the caller's grid
    // keeps its colours.
    grid[10][14] = grid[10][13];
    return grid;
}

BallInfoGrid checkerWithFullColumn(int column) {
    BallInfoGrid grid = checkerWith({});
    for (auto& cell : grid[static_cast<std::size_t>(column)]) {
        cell = BallInfo{1};
    }
    return grid;
}

}  // namespace board_test
