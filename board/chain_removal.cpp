#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "audio/audio_manager.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/score_popups.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"

namespace {
constexpr int kShrinkFrames = 10;
constexpr float kShrinkStep = 0.06f;
constexpr double kVanishedSeconds = 2.0;
}  // namespace

CellList ColoredBallManager::findNeighbors(std::int32_t x, std::int32_t y,
                                           std::int32_t color) const {
    CellList found;
    auto take = [&](std::int32_t nx, std::int32_t ny) {
        const ColoredBall* ball = ballAt(nx, ny);
        if (ball != nullptr && ball->colorNumber == color) {
            found.push_back({nx, ny});
        }
    };
    // Cells off the board hold no ball.
    take(x - 1, y);
    take(x + 1, y);
    take(x, y - 1);
    take(x, y + 1);
    return found;
}

bool ColoredBallManager::inRemovalList(std::int32_t x, std::int32_t y) const {
    if (ballAt(x, y) == nullptr) {
        return removalListHasEmpty_;
    }
    return removalMarks_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] == removalStamp_;
}

void ColoredBallManager::putOnRemovalList(std::int32_t x, std::int32_t y) {
    ColoredBall* ball = ballAt(x, y);
    deactivatedBalls.emplace_back(ball);
    if (ball == nullptr) {
        removalListHasEmpty_ = true;
    } else {
        removalMarks_[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = removalStamp_;
    }
}

void ColoredBallManager::beginChainSearch() {
    if (++removalStamp_ == 0) {
        // The stamp wrapped round: no old mark may match the new one.
        for (auto& column : removalMarks_) {
            column.fill(0);
        }
        removalStamp_ = 1;
    }
    removalListHasEmpty_ = false;
    for (const engine::Handle<ColoredBall>& h : deactivatedBalls) {
        if (!h.assigned()) {
            removalListHasEmpty_ = true;
        } else if (const ColoredBall* ball = h.get();
                   ball != nullptr && ballAt(ball->currentX, ball->currentY) == ball) {
            removalMarks_[static_cast<std::size_t>(ball->currentX)]
                         [static_cast<std::size_t>(ball->currentY)] = removalStamp_;
        }
    }
}

void ColoredBallManager::resetStreams() {
    deactivatedBalls.clear();
    destroyedBallsStreams = -1;
}

void ColoredBallManager::findColoredChain(std::int32_t x, std::int32_t y, bool isMainThread) {
    if (isMainThread) {
        beginChainSearch();
    }
    ColoredBall* ball = ballAt(x, y);
    if (!inRemovalList(x, y)) {
        ++destroyedBallsStreams;
        putOnRemovalList(x, y);
        if (ball == nullptr) {
            // A search started on an empty cell: nothing to remove, and no clean-up either.
            return;
        }
        CellList neighbors = findNeighbors(x, y, ball->colorNumber);
        std::erase_if(neighbors,
                      [this](const CellPosition& p) { return inRemovalList(p[0], p[1]); });
        for (const CellPosition& p : neighbors) {
            ++destroyedBallsStreams;
            findColoredChain(p[0], p[1], false);
            --destroyedBallsStreams;
        }
    }
    if (isMainThread) {
        destroyedBallsStreams = 0;
        removeCollected();
    } else {
        --destroyedBallsStreams;
    }
}

std::int32_t ColoredBallManager::CalculationScore(std::int32_t destroy_balls,
                                                  std::int32_t colorCount) {
    std::int64_t multiplier = 1;
    if (colorCount >= 6) {
        multiplier = 4;
    } else if (colorCount == 5) {
        multiplier = 3;
    } else if (colorCount == 4) {
        multiplier = 2;
    }
    const std::int64_t n = destroy_balls;
    const std::int64_t score = n * n * multiplier;
    return static_cast<std::int32_t>(
        std::min<std::int64_t>(score, std::numeric_limits<std::int32_t>::max()));
}

std::int32_t ColoredBallManager::CalculationScore(std::int32_t destroy_balls) const {
    return CalculationScore(destroy_balls, ball_color_count_);
}

std::int32_t ColoredBallManager::CalculationTime(std::int32_t destroy_balls) {
    if (destroy_balls < 5) {
        return 0;
    }
    const float bonus = std::sqrt(std::pow(1.5f, static_cast<float>(destroy_balls - 4)));
    // 2^31 is the first float past the largest 32-bit value; from 110 balls on the bonus
    // reaches it and is clamped instead of overflowing the conversion.
    if (!(bonus < 2147483648.0f)) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(bonus);
}

void ColoredBallManager::destroyBalls(const BallList& balls) {
    if (balls.empty()) {
        return;
    }
    // The list may be the removal list itself; work on a copy so nothing called below can
    // change it underneath. The copy's storage is kept from one removal to the next.
    BallList& removed = removing_;
    removed.assign(balls.begin(), balls.end());
    const auto n = static_cast<std::int32_t>(removed.size());

    addPreviousBalls();
    if (const ColoredBall* first = removed.front().get()) {
        AudioManager::Instance().PlayColorSound(first->colorNumber);
    }
    BoardLinks& links = boardLinks();
    if (links.timeAttack()) {
        links.addTime(CalculationTime(n));
    }
    const std::int32_t points = CalculationScore(n);
    links.addScore(points);
    showPoints(points, removed);

    BallGrid& grid = *currentBalls;
    std::array<std::int32_t, kBoardColumns> touchedColumns{};
    std::size_t touchedCount = 0;
    std::array<bool, kBoardColumns> touched{};
    for (const engine::Handle<ColoredBall>& h : removed) {
        ColoredBall* ball = h.get();
        if (ball == nullptr) {
            continue;
        }
        if (ball->currentX >= 0 && ball->currentX < kBoardColumns && ball->currentY >= 0 &&
            ball->currentY < kBoardRows) {
            grid[static_cast<std::size_t>(ball->currentX)][static_cast<std::size_t>(ball->currentY)]
                .reset();
        }
        if (ball->currentX >= 0 && ball->currentX < kBoardColumns &&
            !touched[static_cast<std::size_t>(ball->currentX)]) {
            touched[static_cast<std::size_t>(ball->currentX)] = true;
            touchedColumns[touchedCount++] = ball->currentX;
        }
        ball->vanishing_ = startTask(deactivateColoredBallRoutine(h));
    }

    // Close the gaps: the balls of each touched column move down onto the lowest empty rows.
    BallList& moving = movedScratch_;
    moving.clear();
    std::int32_t rightMostEmptied = -1;
    for (std::size_t t = 0; t < touchedCount; ++t) {
        const std::int32_t x = touchedColumns[t];
        auto& column = grid[static_cast<std::size_t>(x)];
        int writeRow = -1;
        for (int y = 0; y < kBoardRows; ++y) {
            ColoredBall* ball = column[static_cast<std::size_t>(y)].get();
            if (writeRow < 0) {
                if (ball == nullptr) {
                    writeRow = y;
                }
                continue;
            }
            if (ball == nullptr) {
                continue;
            }
            column[static_cast<std::size_t>(writeRow)] =
                std::move(column[static_cast<std::size_t>(y)]);
            column[static_cast<std::size_t>(y)].reset();
            ball->setArrayPosition(x, writeRow);
            moving.push_back(column[static_cast<std::size_t>(writeRow)]);
            ++writeRow;
        }
        if (writeRow == 0) {
            rightMostEmptied = std::max(rightMostEmptied, x);
        }
    }
    removed.clear();
    // The moved list holds the last moved ball first.
    startTask(byBallDrop(BallList(moving.rbegin(), moving.rend())));
    moving.clear();
    if (rightMostEmptied >= 0) {
        holdForPush(rightMostEmptied);
        return;
    }
    addedBalls.emplace_back();
    endDeterminization();
}

void ColoredBallManager::showPoints(std::int32_t points, const BallList& balls) {
    ScorePopups* popups = ScorePopups::Registered();
    if (popups == nullptr) {
        return;
    }
    // From the middle of the removed balls, where they are drawn now.
    engine::Vec2 sum{};
    int counted = 0;
    for (const engine::Handle<ColoredBall>& h : balls) {
        if (const ColoredBall* ball = h.get(); ball != nullptr && ball->rect() != nullptr) {
            sum += ball->rect()->worldRect().center();
            ++counted;
        }
    }
    if (counted > 0) {
        popups->Show(points, sum * (1.0f / static_cast<float>(counted)));
    }
}

engine::Task ColoredBallManager::deactivateColoredBallRoutine(
    engine::Handle<ColoredBall> coloredBall) {
    ColoredBall* ball = coloredBall.get();
    if (ball == nullptr) {
        co_return;
    }
    if (engine::Button* button = ball->button()) {
        button->setInteractable(false);
    }
    engine::LayoutRect* rect = ball->rect();
    engine::Vec2 scale = rect != nullptr ? rect->localScale() : engine::Vec2{1.0f, 1.0f};
    boardLinks().playEffect(EffectType::destory, ball->gameObject(),
                            rect != nullptr ? rect->worldPosition() : engine::Vec2{});
    engine::Handle<engine::LayoutRect> rectHandle(rect);
    for (int i = 0; i < kShrinkFrames; ++i) {
        scale.x -= kShrinkStep;
        scale.y -= kShrinkStep;
        if (engine::LayoutRect* r = rectHandle.get()) {
            r->setLocalScale(scale);
        }
        co_await engine::nextFrame();
    }
    if (ColoredBall* b = coloredBall.get()) {
        if (engine::Image* image = b->image_color_.get()) {
            image->setEnabled(false);
        }
    }
    co_await engine::waitSeconds(kVanishedSeconds);
    if (ColoredBall* b = coloredBall.get()) {
        b->gameObject()->setActive(false);
    }
}

bool ColoredBallManager::endDeterminization() {
    for (std::int32_t x = 0; x < kBoardColumns; ++x) {
        for (std::int32_t y = 0; y < kBoardRows; ++y) {
            const ColoredBall* ball = ballAt(x, y);
            if (ball == nullptr) {
                continue;
            }
            const std::int32_t c = ball->colorNumber;
            auto same = [&](std::int32_t nx, std::int32_t ny) {
                const ColoredBall* other = ballAt(nx, ny);
                return other != nullptr && other->colorNumber == c;
            };
            // The cells findNeighbors looks at, without building its list.
            if (same(x - 1, y) || same(x + 1, y) || same(x, y - 1) || same(x, y + 1)) {
                return false;
            }
        }
    }
    // A game ended another way (the L key, the countdown) is not ended a second time by the
    // push of its last removal.
    if (!game_over_) {
        boardLinks().gameOver();
    }
    return true;
}
