#include "board/colored_ball_manager.hpp"

#include "board/colored_ball.hpp"
#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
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
    switch (GuardedPrefs::GetInt("current_level_mode", 0)) {
        case 1:
            ball_color_count_ = 5;
            break;
        case 2:
            ball_color_count_ = 6;
            break;
        default:
            ball_color_count_ = 4;
            break;
    }
}

ColoredBall* ColoredBallManager::ballAt(std::int32_t x, std::int32_t y) const {
    if (!currentBalls || x < 0 || x >= kBoardColumns || y < 0 || y >= kBoardRows) {
        return nullptr;
    }
    return (*currentBalls)[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get();
}

void ColoredBallManager::addPreviousBalls() {
    auto copy =
        currentBalls ? std::make_unique<BallGrid>(*currentBalls) : std::make_unique<BallGrid>();
    pushStackPrevious(std::move(copy));
    deactivatedBallsCount.push_back(static_cast<std::int32_t>(deactivatedBalls.size()));
}

void ColoredBallManager::pushStackPrevious(std::unique_ptr<BallGrid> coloredBalls) {
    previousBalls.push_back(std::move(coloredBalls));
    if (previousBalls.size() > static_cast<std::size_t>(STACK_SIZE)) {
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
