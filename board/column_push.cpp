#include <algorithm>
#include <cmath>

#include "board/ball_grid_colours.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "core/push.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/random.hpp"
#include "engine/tween.hpp"

namespace {
constexpr float kSlideSeconds = 0.2f;
constexpr double kSlideHoldSeconds = 0.22;
}  // namespace

void ColoredBallManager::InitBalls() {
    InitBallColorCount();
    game_over_ = false;
    if (currentBalls) {
        clearScreen();
    } else {
        currentBalls = std::make_unique<BallGrid>();
    }
    if (raw_balls_) {
        releaseSpareBalls();
        raw_balls_->clear();
        // Handed back: a ball still vanishing goes back to the pool when its animation ends.
        taken_.clear();
    } else {
        raw_balls_.emplace();
    }
    for (std::int32_t c = 0; c < ball_color_count_; ++c) {
        (*raw_balls_)[c] = BallList{};
    }
}

void ColoredBallManager::releaseSpareBalls() {
    // The balls filed here by clearScreen are hidden but still switched on. Switching them off
    // hands them back to the pool, so a new game reuses them instead of making 165 more. A ball
    // whose vanishing animation still runs is left to it: the animation switches it off.
    for (auto& [color, list] : *raw_balls_) {
        for (const engine::Handle<ColoredBall>& h : list) {
            ColoredBall* ball = h.get();
            if (ball != nullptr && ball->gameObject()->activeSelf() &&
                !ball->vanishing_.running()) {
                ball->gameObject()->setActive(false);
            }
        }
    }
}

void ColoredBallManager::clearScreen() {
    // A push due from the board being cleared must not run on the next one.
    cancelPendingPush();
    addedBalls.clear();
    previousBalls.clear();
    // Without a grid there is no board to clear.
    if (!currentBalls) {
        return;
    }
    for (auto& column : *currentBalls) {
        for (auto& cell : column) {
            cell.reset();
        }
    }
    // Every ball the board took, on the grid or not (spare, removed and still vanishing), is
    // filed as spare and hidden; the next InitBalls hands them back to the pool.
    for (const engine::Handle<ColoredBall>& taken : taken_) {
        if (ColoredBall* ball = taken.get()) {
            backToRawBalls(*ball);
        }
    }
}

void ColoredBallManager::backToRawBalls(ColoredBall& ball) {
    if (!raw_balls_) {
        raw_balls_.emplace();
    }
    BallList& list = (*raw_balls_)[ball.colorNumber];
    const bool filed =
        std::any_of(list.begin(), list.end(),
                    [&ball](const engine::Handle<ColoredBall>& h) { return h == &ball; });
    if (!filed) {
        list.emplace_back(&ball);
    }
    if (engine::Image* image = ball.gameObject()->getComponent<engine::Image>()) {
        image->setEnabled(false);
    }
}

void ColoredBallManager::generateAdditionalBalls(std::int32_t color) {
    ColoredBall* ball = boardLinks().takeBall();
    if (ball == nullptr) {
        return;
    }
    // A ball the pool gives again after taking it back is listed once.
    if (std::find(taken_.begin(), taken_.end(), ball) == taken_.end()) {
        taken_.emplace_back(ball);
    }
    if (!raw_balls_) {
        raw_balls_.emplace();
    }
    (*raw_balls_)[color].emplace_back(ball);
}

ColoredBall* ColoredBallManager::takeSpareBall(std::int32_t color) {
    if (!raw_balls_) {
        raw_balls_.emplace();
    }
    BallList& list = (*raw_balls_)[color];
    if (list.empty()) {
        generateAdditionalBalls(color);
    }
    while (!list.empty()) {
        engine::Handle<ColoredBall> first = list.front();
        list.erase(list.begin());
        if (ColoredBall* ball = first.get()) {
            return ball;
        }
    }
    return nullptr;
}

ColoredBall* ColoredBallManager::placeNewBall(std::int32_t color, std::int32_t column,
                                              std::int32_t row) {
    ColoredBall* ball = takeSpareBall(color);
    if (ball != nullptr) {
        ball->init(color, column, row);
        (*currentBalls)[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = ball;
    }
    return ball;
}

BallList ColoredBallManager::generateColumn(std::int32_t column, const BallInfoColumn& ballInfos) {
    BallList generated;
    if (column < 0 || column >= kBoardColumns) {
        return generated;
    }
    if (!currentBalls) {
        currentBalls = std::make_unique<BallGrid>();
    }
    for (std::int32_t i = 0; i < kBoardRows; ++i) {
        const std::optional<BallInfo>& info = ballInfos[static_cast<std::size_t>(i)];
        if (!info) {
            continue;
        }
        const std::int32_t c = info->color_;
        if (c < 0 || c >= 6) {
            // No picture exists for that colour: the cell stays empty rather than showing a
            // ball nobody can match.
            engine::logWarning("generateColumn: saved colour " + std::to_string(c) +
                               " out of range");
            continue;
        }
        if (ColoredBall* ball = placeNewBall(c, column, i)) {
            generated.emplace_back(ball);
        }
    }
    return generated;
}

BallList ColoredBallManager::generateColumn(std::int32_t column, std::int32_t heightOffset) {
    BallList generated;
    if (column < 0 || column >= kBoardColumns) {
        return generated;
    }
    if (!currentBalls) {
        currentBalls = std::make_unique<BallGrid>();
    }
    for (std::int32_t i = std::max(heightOffset, 0); i < kBoardRows; ++i) {
        const std::int32_t c = engine::Random::range(0, ball_color_count_);
        if (ColoredBall* ball = placeNewBall(c, column, i)) {
            generated.emplace_back(ball);
        }
    }
    return generated;
}

void ColoredBallManager::holdForPush(std::int32_t rightMostEmptied) {
    // Taps are handed out before frame tasks run: without the unit, a tap in the frame of the
    // push (after the falls, if any, have ended) would start a removal on columns the push is
    // about to move.
    if (push_pending_) {
        // The pending push closes every emptied column up to the rightmost one.
        pending_push_column_ = std::max(pending_push_column_, rightMostEmptied);
        return;
    }
    addTouch();
    push_pending_ = true;
    pending_push_column_ = rightMostEmptied;
    pending_push_ = startTask(delayedPushColumns(rightMostEmptied));
}

void ColoredBallManager::cancelPendingPush() {
    if (!push_pending_) {
        return;
    }
    push_pending_ = false;
    pending_push_.stop();
    decTouch();
}

void ColoredBallManager::finishPendingPush() {
    if (!push_pending_) {
        return;
    }
    const std::int32_t column = pending_push_column_;
    cancelPendingPush();
    moveColumns(column);
}

engine::Task ColoredBallManager::delayedPushColumns(std::int32_t r) {
    co_await engine::nextFrame();
    co_await engine::nextFrame();
    // The slides the push starts hold the board from here on; the unit of the wait is given
    // back only after they have taken theirs.
    const bool held = push_pending_;
    const std::int32_t column = held ? pending_push_column_ : r;
    push_pending_ = false;
    pushColumns(column);
    if (held) {
        decTouch();
    }
}

void ColoredBallManager::pushColumns(std::int32_t rightMostColumn) {
    moveColumns(rightMostColumn);
    if (currentBalls && rightMostColumn < kBoardColumns) {
        endDeterminization();
    }
}

void ColoredBallManager::moveColumns(std::int32_t rightMostColumn) {
    if (!currentBalls) {
        return;
    }
    if (rightMostColumn >= kBoardColumns) {
        // No column there to close up; moving the columns on its left would write past the
        // grid's right edge.
        engine::logError("pushColumns: column " + std::to_string(rightMostColumn) +
                         " is off the board");
        return;
    }
    BallGrid& grid = *currentBalls;
    const core::PushPlan plan = core::pushPlan(colours(), rightMostColumn);
    for (const core::ColumnShift shift : plan.shifts) {
        auto& column = grid[static_cast<std::size_t>(shift.from)];
        auto& target = grid[static_cast<std::size_t>(shift.to)];
        BallList moved;
        for (std::int32_t k = 0; k < kBoardRows; ++k) {
            ColoredBall* ball = column[static_cast<std::size_t>(k)].get();
            if (ball == nullptr) {
                continue;
            }
            moved.emplace_back(ball);
            target[static_cast<std::size_t>(k)] = std::move(column[static_cast<std::size_t>(k)]);
            column[static_cast<std::size_t>(k)].reset();
            ball->currentX = shift.to;
            ball->currentY = k;
        }
        startTask(pushColumn(std::move(moved)));
    }
    compensateColumns(plan.incoming);
}

void ColoredBallManager::compensateColumns(std::int32_t count) {
    BallList added;
    MiddlePanelManager& panel = MiddlePanelManager::Instance();
    for (std::int32_t i = 0; i < count; ++i) {
        BallList column = panel.spawnColumn(i, 0);
        added.insert(added.end(), column.begin(), column.end());
    }
    addedBalls.push_back(std::move(added));
}

engine::Task ColoredBallManager::pushColumn(BallList column) {
    if (column.empty()) {
        co_return;
    }
    const ColoredBall* first = column.front().get();
    if (first == nullptr) {
        co_return;
    }
    const float target = std::floor(FieldManager::Instance()
                                        .Positions()[static_cast<std::size_t>(first->currentX)]
                                                    [static_cast<std::size_t>(first->currentY)]
                                        .x);
    ball_falling_ = true;
    engine::Handle<ColoredBallManager> board(this);
    for (const engine::Handle<ColoredBall>& h : column) {
        ColoredBall* ball = h.get();
        if (ball == nullptr || ball->rect() == nullptr) {
            continue;
        }
        ball->beingColumnTranslated = true;
        addTouch();
        engine::moveAnchorX(*ball->rect(), target, kSlideSeconds).onComplete([h, board] {
            if (ColoredBallManager* b = board.get()) {
                b->decTouch();
            }
            if (ColoredBall* sliding = h.get()) {
                sliding->beingColumnTranslated = false;
            }
        });
    }
    co_await engine::waitSeconds(kSlideHoldSeconds);
    ball_falling_ = false;
}
