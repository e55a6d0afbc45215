/*
 * Holds the board's grid and the stack of earlier grids. Each removal copies the grid onto the
 * stack; past STACK_SIZE the oldest copy leaves and its storage goes to a spare list, which later
 * copies draw on before allocating. The controller registers itself in start, so Instance can be
 * used only after that step.
 */
#include "board/colored_ball_manager.hpp"

#include "board/ball_grid_colours.hpp"
#include "board/colored_ball.hpp"
#include "common/instance_messages.hpp"
#include "common/mode_keys.hpp"
#include "common/single_instance.hpp"
#include "core/rules.hpp"
#include "engine/log.hpp"
#include "persistence/guarded_prefs.hpp"

engine::Handle<ColoredBallManager> ColoredBallManager::instance;

ColoredBallManager& ColoredBallManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::ColoredBallManager);
}

void ColoredBallManager::start() {
    instance = this;
}

void ColoredBallManager::InitBallColorCount() {
    ball_color_count_ = core::colourCount(GuardedPrefs::GetInt(mode_keys::kCurrentMode, 0));
}

BallGridColours ColoredBallManager::colours() const {
    // Stands in before the first board, so callers need no null check; static, so it outlives the
    // call.
    static const BallGrid noBalls{};
    return BallGridColours(currentBalls ? *currentBalls : noBalls);
}

ColoredBall* ColoredBallManager::ballAt(std::int32_t x, std::int32_t y) const {
    if (!currentBalls || x < 0 || x >= kBoardColumns || y < 0 || y >= kBoardRows) {
        return nullptr;
    }
    return (*currentBalls)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

// Reused storage still holds the handles of its last grid, so the caller must overwrite all of it.
std::unique_ptr<BallGrid> ColoredBallManager::takeGridStorage() {
    if (spareGrids_.empty()) {
        return std::make_unique<BallGrid>();
    }
    std::unique_ptr<BallGrid> grid = std::move(spareGrids_.back());
    spareGrids_.pop_back();
    return grid;
}

void ColoredBallManager::keepGridStorage(std::unique_ptr<BallGrid> grid) {
    // The check comes before the add, so up to 21 spares are kept.
    if (grid && spareGrids_.size() <= static_cast<std::size_t>(STACK_SIZE)) {
        spareGrids_.push_back(std::move(grid));
    }
}

void ColoredBallManager::addPreviousBalls() {
    std::unique_ptr<BallGrid> copy = takeGridStorage();
    if (currentBalls) {
        *copy = *currentBalls;
    } else {
        *copy = BallGrid{};
    }
    pushStackPrevious(std::move(copy));
    deactivatedBallsCount.push_back(static_cast<std::int32_t>(deactivatedBalls.size()));
}

void ColoredBallManager::pushStackPrevious(std::unique_ptr<BallGrid> coloredBalls) {
    previousBalls.push_back(std::move(coloredBalls));
    // Trimmed after the add: the 21st grid pushes out the oldest, leaving 20.
    if (previousBalls.size() > static_cast<std::size_t>(STACK_SIZE)) {
        keepGridStorage(std::move(previousBalls.front()));
        previousBalls.erase(previousBalls.begin());
    }
}

std::unique_ptr<BallGrid> ColoredBallManager::popStackPrevious() {
    if (previousBalls.empty()) {
        engine::logError("popStackPrevious on an empty stack");
        return nullptr;
    }
    std::unique_ptr<BallGrid> top = std::move(previousBalls.back());
    previousBalls.pop_back();
    return top;
}
