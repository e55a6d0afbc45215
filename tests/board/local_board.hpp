#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board/board_types.hpp"
#include "engine/headless_runner.hpp"

class ColoredBallManager;
class MiddlePanelManager;
class PoolManager;

namespace engine {
class GameObject;
class ScopedPrefs;
}  // namespace engine

namespace board_test {

// A small scene with the board's own parts only: a canvas, the board panel, the board
// controller and the pool (ball template and removal effect). It serves the parts of the board
// that do not reach the game flow: geometry, sizing, generation, placement, pushes, the stack and
// the pools. Removals, which score and may end the game, are tested on the real game scene.
class LocalBoard {
  public:
    struct Options {
        float aspect = 9.0f / 16.0f;
        // The board panel's vertical anchors.
        float anchorBottom = 0.1f;
        float anchorTop = 0.8f;
        // Whether the pool has a removal effect template.
        bool withEffect = true;
    };

    LocalBoard();
    explicit LocalBoard(Options options);
    ~LocalBoard();

    engine::HeadlessRunner& runner() { return *runner_; }
    ColoredBallManager& board();
    MiddlePanelManager& panel();
    PoolManager& pool();
    engine::GameObject& panelObject() { return *panel_; }

    // Loads the scene and runs the first frame (start steps: the pool fills, the board
    // registers).
    void start();
    void step(int frames = 1) { runner_->step(frames); }

  private:
    std::unique_ptr<engine::ScopedPrefs> prefs_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    engine::GameObject* panel_ = nullptr;
    engine::GameObject* managers_ = nullptr;
};

// A saved board from rows of text, the top row first: '.' is an empty cell, '0' to '5' a ball of
// that colour. Fewer than 15 rows fill the lowest rows; each row has 11 characters.
BallInfoGrid gridFromRows(const std::vector<std::string>& rows);
// Writes rows of that form over a grid, the lowest rows when there are fewer than 15; a ' '
// leaves its cell as it is.
void paintRows(BallInfoGrid& grid, const std::vector<std::string>& rows);
// The grid as rows of text in the same form (all 15 rows, the top row first).
std::vector<std::string> rowsOf(const BallGrid& grid);
// A full board in which no two side neighbours share a colour (4 colours).
BallInfoGrid noMoveBoard();
// Number of balls in the grid.
int ballCount(const BallGrid& grid);

}  // namespace board_test
