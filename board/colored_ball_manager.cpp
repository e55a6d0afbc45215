#include "board/colored_ball_manager.hpp"

#include "board/ball_grid_colours.hpp"
#include "board/colored_ball.hpp"
#include "common/instance_messages.hpp"
#include "common/modes.hpp"
#include "common/single_instance.hpp"
#include "engine/log.hpp"

engine::Handle<ColoredBallManager> ColoredBallManager::instance;

ColoredBallManager& ColoredBallManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::ColoredBallManager);
}

void ColoredBallManager::start() {
    instance = this;
}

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

ColoredBall* ColoredBallManager::ballAt(std::int32_t x, std::int32_t y) const {
    if (!currentBalls || x < 0 || x >= kBoardColumns || y < 0 || y >= kBoardRows) {
        return nullptr;
    }
    return (*currentBalls)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

std::unique_ptr<BallGrid> ColoredBallManager::takeGridStorage() {
    if (spareGrids_.empty()) {
        return std::make_unique<BallGrid>();
    }
    std::unique_ptr<BallGrid> grid = std::move(spareGrids_.back());
    spareGrids_.pop_back();
    return grid;
}

void ColoredBallManager::keepGridStorage(std::unique_ptr<BallGrid> grid) {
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
