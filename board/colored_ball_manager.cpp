/*
 * Keeps the board controller's shared state: the live instance, the colour count of the mode,
 * access to the grid, and the stack of earlier boards. Each removal pushes a snapshot of colours
 * before it changes the grid. TakeBackRemoval pops the newest snapshot and spawns new balls from
 * it, so what returns is the layout and not the same ball objects. It refuses while anything still
 * moves.
 */
#include "board/colored_ball_manager.hpp"

#include <cmath>

#include "board/ball_grid_colours.hpp"
#include "board/colored_ball.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "common/instance_messages.hpp"
#include "common/modes.hpp"
#include "common/single_instance.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"

engine::Handle<ColoredBallManager> ColoredBallManager::instance;

ColoredBallManager& ColoredBallManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::ColoredBallManager);
}

void ColoredBallManager::start() {
    // Instance() depends on this having run.
    instance = this;
}

// The count also feeds the one-argument CalculationScore, so it has to be set for the current mode
// before any points are counted.
void ColoredBallManager::InitBallColorCount() {
    // A number no mode has plays with the fewest colours.
    constexpr std::int32_t kStrayModeColours = 4;
    const modes::ModeInfo* mode = modes::find(mode_);
    ball_color_count_ = mode != nullptr ? mode->colours : kStrayModeColours;
}

BallGridColours ColoredBallManager::colours() const {
    static const BallGrid noBalls{};
    return BallGridColours(currentBalls ? *currentBalls : noBalls);
}

// Takes any coordinates: a cell off the board, such as column -1 or row kBoardRows, gives nullptr
// just like an empty cell, so callers need no range check.
ColoredBall* ColoredBallManager::ballAt(std::int32_t x, std::int32_t y) const {
    if (!currentBalls || x < 0 || x >= kBoardColumns || y < 0 || y >= kBoardRows) {
        return nullptr;
    }
    return (*currentBalls)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

// Copies the colours out by value. A stored grid of handles would not do for the stack, as its
// balls return to the pool and come back with other colours.
core::Board ColoredBallManager::boardColours() const {
    core::Board board;
    const BallGridColours grid = colours();
    for (std::int32_t x = 0; x < kBoardColumns; ++x) {
        for (std::int32_t y = 0; y < kBoardRows; ++y) {
            board.set({x, y}, grid.colour(x, y));
        }
    }
    return board;
}

// The board and the size of the removal list are pushed as a pair, and TakeBackRemoval pops them
// as a pair.
void ColoredBallManager::addPreviousBalls() {
    pushStackPrevious(boardColours());
    deactivatedBallsCount.push_back(static_cast<std::int32_t>(deactivatedBalls.size()));
}

bool ColoredBallManager::BallsMoving() const {
    // These flags cover motion of the board as a whole; the scan below finds single balls still
    // dropping in or sliding with their column.
    if (touchable != 0 || ball_falling_ || push_pending_) {
        return true;
    }
    if (!currentBalls) {
        return false;
    }
    for (const auto& column : *currentBalls) {
        for (const engine::Handle<ColoredBall>& cell : column) {
            const ColoredBall* ball = cell.get();
            if (ball != nullptr && (!ball->touchable_ || ball->beingColumnTranslated)) {
                return true;
            }
        }
    }
    return false;
}

// Returns false and changes nothing when there is no earlier board, the game is over or balls are
// moving. On success the newest board is back on the grid and off the stack.
bool ColoredBallManager::TakeBackRemoval() {
    if (previousBalls.empty() || game_over_ || BallsMoving()) {
        return false;
    }
    const core::Board before = previousBalls.back();
    previousBalls.pop_back();
    if (!deactivatedBallsCount.empty()) {
        deactivatedBallsCount.pop_back();
    }
    // InitBalls empties the stack with the grid; the older boards go back on it.
    std::vector<core::Board> older = std::move(previousBalls);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    previousBalls.clear();
    InitBalls();
    BallInfoGrid infos{};
    for (std::size_t x = 0; x < infos.size(); ++x) {
        for (std::size_t y = 0; y < infos[x].size(); ++y) {
            const core::Colour colour =
                before.colour(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            if (colour != core::kEmpty) {
                // Cells without a ball keep no record, so nothing is spawned there.
                infos[x][y] = BallInfo{colour};
            }
        }
    }
    MiddlePanelManager::Instance().RudeSpawn(infos);
    // The board comes back where it was, not dropping in from above: each ball starts on its
    // cell (its drop then has no way to go, and still holds taps for its 0.2 seconds).
    const FieldManager& field = FieldManager::Instance();
    for (const auto& column : *currentBalls) {
        for (const engine::Handle<ColoredBall>& cell : column) {
            ColoredBall* ball = cell.get();
            engine::LayoutRect* rect = ball != nullptr ? ball->rect() : nullptr;
            if (rect != nullptr) {
                const engine::Vec2 at = field.Positions()[static_cast<std::size_t>(ball->currentX)]
                                                         [static_cast<std::size_t>(ball->currentY)];
                // The height is rounded down to a whole unit, so 120.5 becomes 120, while x is
                // used as it is.
                rect->setAnchoredPosition({at.x, std::floor(at.y)});
            }
        }
    }
    // Oldest first, so the newest of them ends up on top again.
    for (const core::Board& board : older) {
        pushStackPrevious(board);
    }
    return true;
}

void ColoredBallManager::pushStackPrevious(const core::Board& board) {
    // Room for one more than the stack keeps, made once, so a removal allocates nothing.
    previousBalls.reserve(static_cast<std::size_t>(STACK_SIZE) + 1);
    previousBalls.push_back(board);
    if (previousBalls.size() > static_cast<std::size_t>(STACK_SIZE)) {
        // The front is the oldest board. The push may briefly make STACK_SIZE + 1 entries, and
        // dropping the front brings the stack back to its limit.
        previousBalls.erase(previousBalls.begin());
    }
}

// An empty stack is logged and gives nullopt, so callers must check the result before using it.
std::optional<core::Board> ColoredBallManager::popStackPrevious() {
    if (previousBalls.empty()) {
        engine::logError("popStackPrevious on an empty stack");
        return std::nullopt;
    }
    core::Board top = previousBalls.back();
    previousBalls.pop_back();
    return top;
}
