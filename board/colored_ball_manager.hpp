#pragma once

#include <array>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "board/board_types.hpp"
#include "common/modes.hpp"
#include "core/grid.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

class BallGridColours;

namespace engine {
class LayoutRect;
}

// The board controller: the grid, the tap's chain search and removal, the falls, the column
// push and generation, the items' effect on the board and the stack of earlier grids. One per
// scene; it registers itself in its start step. The rules (which balls a tap takes, where they
// fall, which columns slide, whether a move is left, the points and seconds) come from core/;
// this component applies them to its balls, with the sounds, animations and touch lock of each
// frame.
class ColoredBallManager : public engine::Component {
  public:
    static constexpr std::int32_t STACK_SIZE = 20;

    // The registered board controller; UnassignedInstanceError when none is live.
    static ColoredBallManager& Instance();
    // The registered board controller, or nullptr.
    static ColoredBallManager* Registered() { return instance.get(); }

    // The touch counter: taps on balls are accepted only while it is exactly zero.
    std::int32_t Touchable() const { return touchable; }
    void addTouch() { touchable = touchable + 1; }
    void decTouch() { touchable = touchable - 1; }
    bool BallFalling() const { return ball_falling_; }

    // Once a game is over its board takes no more taps; the next board (InitBalls) does.
    void GameIsOver() { game_over_ = true; }
    bool GameOver() const { return game_over_; }

    // Whether a removal has emptied a column whose push has not run yet.
    bool PushPending() const { return push_pending_; }
    // Runs a pending push now, so that the grid is the board the game shows at rest once the
    // push is over (what a saved game must hold); does nothing without one. The game-over check
    // of the push is left out: the game is being saved, not played on.
    void finishPendingPush();
    std::int32_t BallColorCount() const { return ball_color_count_; }

    // The colours of the grid, as the board's rules read them (all empty before the first
    // InitBalls); see board/ball_grid_colours.hpp.
    BallGridColours colours() const;

    // The grid; nullptr before the first InitBalls.
    BallGrid* CurrentBalls() { return currentBalls.get(); }
    const BallGrid* CurrentBalls() const { return currentBalls.get(); }
    void CurrentBalls(std::unique_ptr<BallGrid> grid) { currentBalls = std::move(grid); }
    // The stack of earlier boards, oldest first: the colours of every cell (core::kEmpty where
    // there was no ball) just before each of the last STACK_SIZE removals. Colours, not balls:
    // the balls of an earlier board have since gone back to the pool or moved.
    const std::vector<core::Board>& PreviousBall() const { return previousBalls; }
    // The colours of the grid as it stands, as plain data.
    core::Board boardColours() const;
    // Every ball the board has taken from the pool since it last handed its balls back (the
    // grid's, the spare lists', those removed and not yet returned), each once.
    const BallList& TakenBalls() const { return taken_; }

    // The mode of the game being played, told by the game flow; the next InitBalls takes its
    // number of colours from it.
    void SetMode(std::int32_t mode) { mode_ = mode; }
    std::int32_t Mode() const { return mode_; }
    // Sets the colour count (4, 5 or 6) from the mode told.
    void InitBallColorCount();

    // Chain search and removal.
    CellList findNeighbors(std::int32_t x, std::int32_t y, std::int32_t color) const;
    void findColoredChain(std::int32_t x, std::int32_t y, bool isMainThread);
    void resetStreams();
    void destroyBalls(const BallList& balls);
    static std::int32_t CalculationScore(std::int32_t destroy_balls, std::int32_t colorCount);
    std::int32_t CalculationScore(std::int32_t destroy_balls) const;
    static std::int32_t CalculationTime(std::int32_t destroy_balls);
    // The points of a removal shown rising from the middle of its balls.
    void showPoints(std::int32_t points, const BallList& balls);
    // A tap on a ball with no group: the ball shakes a little and a soft sound plays.
    void ShakeLoneBall(ColoredBall& ball);
    engine::Task LoneShakeTask(engine::Handle<ColoredBall> ball, std::uint32_t life);
    // The shake's offsets, in cells, one per frame.
    static constexpr std::array<float, 7> kLoneShake = {0.09f, -0.09f, 0.06f, -0.06f,
                                                        0.03f, -0.03f, 0.0f};
    engine::Task deactivateColoredBallRoutine(engine::Handle<ColoredBall> coloredBall);
    bool endDeterminization();

    // Falls.
    engine::Task byBallDrop(BallList coloredList);
    engine::Task dropSingleBall(engine::Handle<engine::LayoutRect> ball);

    // Generation and push.
    void InitBalls();
    void clearScreen();
    BallList generateColumn(std::int32_t column, const BallInfoColumn& ballInfos);
    BallList generateColumn(std::int32_t column, std::int32_t heightOffset);
    void generateAdditionalBalls(std::int32_t color);
    static bool isCheckBall(const BallList& balls) { return !balls.empty(); }
    void backToRawBalls(ColoredBall& ball);
    engine::Task delayedPushColumns(std::int32_t r);
    void pushColumns(std::int32_t rightMostColumn);
    // The grid half of pushColumns: the columns move and the new ones are spawned.
    void moveColumns(std::int32_t rightMostColumn);
    engine::Task pushColumn(BallList column);
    void compensateColumns(std::int32_t count);

    // Items.
    void UseItemBomb(std::int32_t x, std::int32_t y, std::int32_t size);
    void UseItemHorizontal(std::int32_t x, std::int32_t y);
    void ScoreEventHorizontal();
    CellList FindBombNeighbors(std::int32_t x, std::int32_t y, std::int32_t size) const;
    void GetBallsBomb(CellList& list, std::int32_t x, std::int32_t y, std::int32_t n) const;

    // Previous-board stack.
    void addPreviousBalls();
    void pushStackPrevious(const core::Board& board);
    // The newest board, taken off the stack; none (and an error logged) when it is empty.
    std::optional<core::Board> popStackPrevious();
    bool isStackPreviousEmpty() const { return previousBalls.empty(); }
    // Takes back the newest removal: the board on top of the stack comes back in place of the
    // grid (the new columns of its push go with the rest, and its balls drop in as a saved
    // board's do), and the stack keeps the older boards. False, changing nothing, while balls
    // move, once the game is over, or with nothing on the stack.
    bool TakeBackRemoval();
    // A ball falls, slides, drops in or waits for its push: no tap or undo is taken.
    bool BallsMoving() const;

    // Read access for the game's other parts and for tests.
    const BallList& DeactivatedBalls() const { return deactivatedBalls; }
    std::int32_t DestroyedBallsStreams() const { return destroyedBallsStreams; }
    const std::vector<std::int32_t>& DeactivatedBallsCount() const { return deactivatedBallsCount; }
    const std::vector<BallList>& AddedBalls() const { return addedBalls; }
    ColoredBall* LastTouchedBall() const { return lastTouchedBall.get(); }
    // The spare lists by colour; nullptr before the first InitBalls.
    const std::map<std::int32_t, BallList>* RawBalls() const {
        return raw_balls_ ? &*raw_balls_ : nullptr;
    }

  protected:
    void start() override;

  private:
    friend class ColoredBall;

    // The ball at (x, y), or nullptr for an empty cell.
    ColoredBall* ballAt(std::int32_t x, std::int32_t y) const;
    // The cells of the balls on the removal list, which a chain search does not enter again;
    // `hasEmpty` tells whether the list holds an empty entry (a search begun on an empty cell).
    core::CellSet cellsOnRemovalList(bool& hasEmpty) const;
    // Uses the removal list filled by a chain search or an item: removes it when it holds two
    // or more balls, then empties it.
    void removeCollected();
    // Takes a ball of that colour from its spare list, asking the pool when the list is empty.
    ColoredBall* takeSpareBall(std::int32_t color);
    // Puts a spare ball of that colour into the cell (column, row) of the current grid, which
    // must exist; nullptr when no ball could be had.
    ColoredBall* placeNewBall(std::int32_t color, std::int32_t column, std::int32_t row);
    // Hands every ball of the spare lists back to the pool (see InitBalls).
    void releaseSpareBalls();
    // A removal that empties a column holds the board (one touch unit) until its push has run;
    // these take and give back that unit.
    void holdForPush(std::int32_t rightMostEmptied);
    void cancelPendingPush();

    std::int32_t mode_ = modes::kDefaultMode;
    std::int32_t ball_color_count_ = 4;
    std::unique_ptr<BallGrid> currentBalls;
    BallList deactivatedBalls;
    BallList cachedDeactivatedBalls;
    std::vector<core::Board> previousBalls;
    std::vector<std::int32_t> deactivatedBallsCount;
    std::vector<BallList> addedBalls;
    std::int32_t destroyedBallsStreams = -1;
    engine::Handle<ColoredBall> lastTouchedBall;
    // Only ever touched on the main thread, so a plain integer serves.
    std::int32_t touchable = 0;
    bool ball_falling_ = false;
    bool game_over_ = false;
    bool push_pending_ = false;
    std::int32_t pending_push_column_ = -1;
    engine::TaskHandle pending_push_;
    engine::TaskHandle lone_shake_;
    engine::Handle<ColoredBall> shaking_;
    std::uint32_t shaking_life_ = 0;
    std::optional<std::map<std::int32_t, BallList>> raw_balls_;
    // What the board took from the pool (see TakenBalls); clearScreen finds its balls here.
    BallList taken_;
    // Working lists of destroyBalls, kept so that a removal allocates as little as possible.
    BallList removing_;
    BallList movedScratch_;

    static engine::Handle<ColoredBallManager> instance;
};
