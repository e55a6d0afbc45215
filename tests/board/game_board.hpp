#pragma once

#include <string>
#include <vector>

#include "board/board_types.hpp"
#include "common/game_enums.hpp"
#include "tests/board/local_board.hpp"
#include "tests/scene/game_fixture.hpp"

class ColoredBallManager;

namespace board_test {

// The real game scene with a game of `mode` started and a known board in place.
class GameBoard {
  public:
    explicit GameBoard(GameMode mode = GameMode::GameMode_Easy, std::uint64_t seed = 1);
    GameBoard(game_test::GameFixtureOptions options, GameMode mode);

    game_test::GameFixture& game() { return game_; }
    ColoredBallManager& board();
    const BallGrid& grid();

    // Replaces the board with `grid` (through InitBalls and the saved-board spawn) and waits
    // until it has landed.
    void load(const BallInfoGrid& grid);
    // Taps the ball at (x, y) and runs the frame of the tap (frame 0 of the removal).
    void tap(int x, int y);
    void step(int frames = 1) { game_.step(frames); }
    bool idle(int maxFrames = 120) { return game_.waitUntilBoardIdle(maxFrames); }

    int score() const;
    bool gameOver() const;
    std::vector<std::string> rows() { return rowsOf(grid()); }
    // Names of the clips played in the last frame run.
    std::vector<std::string> soundsOfLastFrame();

  private:
    game_test::GameFixture game_;
};

// Rows of text (top row first) of a board whose cells alternate colours 0 and 2 in a
// checkerboard, so that no ball touches one of its own colour; `marks` then puts balls of other
// colours ('1', '3', ...) or holes ('.') at the places where it holds a character other than ' '.
// Fewer than 15 mark rows overlay the lowest rows.
BallInfoGrid checkerWith(const std::vector<std::string>& marks, int height = 15);
// The grid with the top ball of column 10 given the colour of the one below it, so that a move is
// left after a test's removal and the game goes on.
BallInfoGrid keepGoing(BallInfoGrid grid);
// The checkerboard with column `column` all of colour 1: tapping it empties the column.
BallInfoGrid checkerWithFullColumn(int column);

}  // namespace board_test
