#include <algorithm>

#include "audio/audio_manager.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"

namespace {
constexpr float kBombShakeSeconds = 0.7f;
constexpr float kBombShakeStrength = 100.0f;
constexpr float kRowShakeSeconds = 0.2f;
constexpr float kRowShakeStrength = 50.0f;
}  // namespace

void ColoredBallManager::GetBallsBomb(CellList& list, std::int32_t x, std::int32_t y,
                                      std::int32_t n) const {
    if (n < 0) {
        return;
    }
    const std::int32_t from = std::max(0, x - n);
    const std::int32_t to = std::min(kBoardColumns - 1, x + n);
    for (std::int32_t i = from; i <= to; ++i) {
        if (ballAt(i, y) != nullptr) {
            list.push_back({i, y});
        }
    }
}

CellList ColoredBallManager::FindBombNeighbors(std::int32_t x, std::int32_t y,
                                               std::int32_t size) const {
    CellList cells;
    GetBallsBomb(cells, x, y, size);
    for (std::int32_t i = 1; i <= size; ++i) {
        if (y + i < kBoardRows) {
            GetBallsBomb(cells, x, y + i, size - i);
        }
        if (y - i >= 0) {
            GetBallsBomb(cells, x, y - i, size - i);
        }
    }
    return cells;
}

void ColoredBallManager::removeCollected() {
    if (deactivatedBalls.size() >= 2) {
        addTouch();
        destroyBalls(deactivatedBalls);
    }
    deactivatedBalls.clear();
    destroyedBallsStreams = -1;
}

void ColoredBallManager::UseItemBomb(std::int32_t x, std::int32_t y, std::int32_t size) {
    for (const CellPosition& cell : FindBombNeighbors(x, y, size)) {
        deactivatedBalls.emplace_back(ballAt(cell[0], cell[1]));
    }
    removeCollected();
    MiddlePanelManager::Instance().DoShake(kBombShakeSeconds, kBombShakeStrength);
    AudioManager::Instance().PlayUiSound(UISoundType::bomb);
}

void ColoredBallManager::UseItemHorizontal(std::int32_t /*x*/, std::int32_t y) {
    for (std::int32_t i = 0; i < kBoardColumns; ++i) {
        if (ColoredBall* ball = ballAt(i, y)) {
            deactivatedBalls.emplace_back(ball);
        }
    }
    removeCollected();
    MiddlePanelManager::Instance().DoShake(kRowShakeSeconds, kRowShakeStrength);
    AudioManager::Instance().PlayUiSound(UISoundType::Horizontal);
}

void ColoredBallManager::ScoreEventHorizontal() {
    for (std::int32_t i = 0; i < kBoardColumns; ++i) {
        if (ColoredBall* bottom = ballAt(i, 0)) {
            deactivatedBalls.emplace_back(bottom);
        }
        if (ColoredBall* second = ballAt(i, 1)) {
            deactivatedBalls.emplace_back(second);
        }
    }
    removeCollected();
}
