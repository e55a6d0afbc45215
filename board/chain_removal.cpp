/*
 * Finds the colour group around a ball and carries out removals for taps and items alike. A search
 * fills deactivatedBalls, and removeCollected passes a long enough list to destroyBalls. That
 * method records the board, reports time and points, empties the cells and closes the gaps in the
 * grid at once, while tasks animate the change over later frames. The check for the end of the
 * game follows in the same call unless a column was emptied; then holdForPush takes over.
 */
#include <algorithm>
#include <array>

#include "audio/audio_manager.hpp"
#include "board/ball_grid_colours.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/score_popups.hpp"
#include "core/falls.hpp"
#include "core/group.hpp"
#include "core/neighbours.hpp"
#include "core/rules.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"

namespace {
// Ten steps of 0.06 take 0.6 off the scale, so a ball at scale 1 ends at 0.4 before its image is
// switched off.
constexpr int kShrinkFrames = 10;
constexpr float kShrinkStep = 0.06f;
constexpr double kVanishedSeconds = 2.0;
}  // namespace

CellList ColoredBallManager::findNeighbors(std::int32_t x, std::int32_t y,
                                           std::int32_t color) const {
    CellList found;
    for (const core::Cell c : core::neighboursOfColour(colours(), {x, y}, color)) {
        found.push_back({c.column, c.row});
    }
    return found;
}

// Gives the cells a new search must leave out, and tells through hasEmpty whether an earlier
// search left its empty-cell marker on the list.
core::CellSet ColoredBallManager::cellsOnRemovalList(bool& hasEmpty) const {
    core::CellSet cells;
    hasEmpty = false;
    for (const engine::Handle<ColoredBall>& h : deactivatedBalls) {
        // An unassigned handle is the marker. A handle that was set but now reads as null is
        // neither marker nor cell and is skipped.
        if (!h.assigned()) {
            hasEmpty = true;
        } else if (const ColoredBall* ball = h.get();
                   ball != nullptr && ballAt(ball->currentX, ball->currentY) == ball) {
            // The ball counts only while the grid still holds it on the cell it names; otherwise
            // its old position would block a cell that another ball may hold now.
            cells.insert({ball->currentX, ball->currentY});
        }
    }
    return cells;
}

void ColoredBallManager::resetStreams() {
    deactivatedBalls.clear();
    // -1 is the value at rest; a search that starts on an empty cell counts up from it.
    destroyedBallsStreams = -1;
}

// Adds the group at the cell to the removal list. With isMainThread false the balls only gather
// there, so several searches can share one list; with true the list is removed and cleared at the
// end.
void ColoredBallManager::findColoredChain(std::int32_t x, std::int32_t y, bool isMainThread) {
    bool listHasEmpty = false;
    const core::CellSet taken = cellsOnRemovalList(listHasEmpty);
    if (ballAt(x, y) == nullptr) {
        if (!listHasEmpty) {
            // A search started on an empty cell: nothing to remove, and no clean-up either.
            ++destroyedBallsStreams;
            // The null entry is what cellsOnRemovalList reports as empty, so a second search on an
            // empty cell does not add another and goes on to the clean-up below.
            deactivatedBalls.emplace_back(nullptr);
            return;
        }
    } else {
        // The group, the first ball first; balls already on the list are not taken again.
        for (const core::Cell c : core::groupOf(colours(), {x, y}, taken)) {
            deactivatedBalls.emplace_back(ballAt(c.column, c.row));
        }
    }
    if (isMainThread) {
        destroyedBallsStreams = 0;
        removeCollected();
    }
}

std::int32_t ColoredBallManager::CalculationScore(std::int32_t destroy_balls,
                                                  std::int32_t colorCount) {
    return core::removalScore(destroy_balls, colorCount);
}

std::int32_t ColoredBallManager::CalculationScore(std::int32_t destroy_balls) const {
    return CalculationScore(destroy_balls, ball_color_count_);
}

std::int32_t ColoredBallManager::CalculationTime(std::int32_t destroy_balls) {
    return core::timeBonus(destroy_balls);
}

// The order here is fixed: the board is recorded first, then removalBegins is told, then time and
// points are counted, and only then does the grid change. Taking a removal back depends on a
// record and a score from before it.
void ColoredBallManager::destroyBalls(const BallList& balls) {
    if (balls.empty()) {
        return;
    }
    // The list may be the removal list itself; work on a copy so nothing called below can
    // change it underneath. The copy's storage is kept from one removal to the next.
    BallList& removed = removing_;
    removed.assign(balls.begin(), balls.end());
    // Time and points count the entries on the list, not the balls that are still alive.
    const auto n = static_cast<std::int32_t>(removed.size());

    addPreviousBalls();
    BoardLinks& links = boardLinks();
    links.removalBegins();
    if (const ColoredBall* first = removed.front().get()) {
        AudioManager::Instance().PlayColorSound(first->colorNumber);
    }
    if (links.timeAttack()) {
        links.addTime(CalculationTime(n));
    }
    const std::int32_t points = CalculationScore(n);
    links.addScore(points);
    // The popup takes its place from where the balls are drawn, so it comes before they start to
    // shrink.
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
            // Each column is noted once, in the order first met: balls in columns 3, 3, 4, 3, 5
            // give 3, 4, 5. The array therefore never needs more than kBoardColumns places.
            touched[static_cast<std::size_t>(ball->currentX)] = true;
            touchedColumns[touchedCount++] = ball->currentX;
        }
        // The ball keeps the task's handle so that endEarlierLife can stop the animation if the
        // ball is handed out again early.
        ball->vanishing_ = startTask(deactivateColoredBallRoutine(h));
    }

    // Close the gaps: the balls of each touched column move down onto the lowest empty rows.
    BallList& moving = movedScratch_;
    moving.clear();
    std::int32_t rightMostEmptied = -1;
    // This view reads the grid in place, so it already sees the cells reset above as empty.
    const BallGridColours gridColours(grid);
    for (std::size_t t = 0; t < touchedCount; ++t) {
        const std::int32_t x = touchedColumns[t];
        auto& column = grid[static_cast<std::size_t>(x)];
        // With balls in rows 0 to 4 and rows 1 and 2 removed, the balls of rows 3 and 4 land in
        // rows 1 and 2.
        const core::ColumnFall fall = core::fallOf(gridColours, x);
        for (const core::Fall f : fall.falls) {
            auto& from = column[static_cast<std::size_t>(f.from)];
            auto& to = column[static_cast<std::size_t>(f.to)];
            ColoredBall* ball = from.get();
            to = std::move(from);
            from.reset();
            // The ball's own position must change together with the grid cell, since later taps
            // and removals find the cell through currentX and currentY.
            ball->setArrayPosition(x, f.to);
            moving.push_back(to);
        }
        if (fall.emptied) {
            rightMostEmptied = std::max(rightMostEmptied, x);
        }
    }
    removed.clear();
    // The moved list holds the last moved ball first.
    startTask(byBallDrop(BallList(moving.rbegin(), moving.rend())));
    moving.clear();
    if (rightMostEmptied >= 0) {
        // The columns still have to close up, so the check for remaining moves is not made on this
        // unfinished grid.
        holdForPush(rightMostEmptied);
        return;
    }
    addedBalls.emplace_back();
    endDeterminization();
}

// Averages the centres of the balls that still have a rectangle: centres at x 100, 200 and 300 put
// the popup at 200. With none left nothing is shown, which also avoids dividing by zero.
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

// The handle is passed by value so the coroutine owns it across its waits. After each wait the
// ball and its rectangle are looked up again, as either may be gone by then.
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
    // The removal effect was started under this ball's object, so the object stays on for a while
    // after its image has disappeared.
    co_await engine::waitSeconds(kVanishedSeconds);
    if (ColoredBall* b = coloredBall.get()) {
        // Switching the object off leads to ColoredBall::onDisable, which stops this very task, so
        // this has to stay the last step.
        b->gameObject()->setActive(false);
    }
}

// Returns true whenever no move is left, even if the game was already over and gameOver is not
// called again.
bool ColoredBallManager::endDeterminization() {
    if (core::movesLeft(colours())) {
        return false;
    }
    // A game ended another way (the L key, the countdown) is not ended a second time by the
    // push of its last removal.
    if (!game_over_) {
        boardLinks().gameOver();
    }
    return true;
}
