/*
 * Lets balls fall to their cells after a removal and keeps count of the touch units held
 * meanwhile. byBallDrop starts one dropSingleBall per ball and then polls the balls'
 * beingTranslated flags each frame until none is set. The flags are cleared by the tween's
 * completion callback, which also returns the unit that ball took. currentX and currentY must
 * already name the target cell when a fall starts.
 */
#include <algorithm>
#include <cmath>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/tween.hpp"

namespace {
constexpr float kFallSeconds = 0.2f;
}

engine::Task ColoredBallManager::byBallDrop(BallList coloredList) {
    ball_falling_ = true;
    co_await engine::nextFrame();

    // Give back the unit the removal took.
    decTouch();
    for (const engine::Handle<ColoredBall>& h : coloredList) {
        if (ColoredBall* ball = h.get()) {
            startTask(dropSingleBall(engine::Handle<engine::LayoutRect>(ball->rect())));
        }
    }
    for (;;) {
        // A ball destroyed during its fall has a null handle and counts as landed, so it cannot
        // keep this loop waiting.
        const bool falling = std::any_of(coloredList.begin(), coloredList.end(),
                                         [](const engine::Handle<ColoredBall>& h) {
                                             const ColoredBall* ball = h.get();
                                             return ball != nullptr && ball->beingTranslated;
                                         });
        if (!falling) {
            break;
        }
        co_await engine::nextFrame();
    }
    ball_falling_ = false;
    coloredList.clear();
}

engine::Task ColoredBallManager::dropSingleBall(engine::Handle<engine::LayoutRect> ball) {
    engine::LayoutRect* rect = ball.get();
    if (rect == nullptr) {
        co_return;
    }
    ColoredBall* coloredBall = rect->gameObject()->getComponent<ColoredBall>();
    if (coloredBall == nullptr || coloredBall->beingTranslated) {
        // A ball already falling lands on the target of its first fall.
        co_return;
    }
    coloredBall->beingTranslated = true;
    coloredBall->touchable_ = false;
    // One unit per falling ball, given back in the tween's callback; the early returns above take
    // none, so the count stays balanced.
    addTouch();

    const engine::Vec2 cell =
        FieldManager::Instance().Positions()[static_cast<std::size_t>(coloredBall->currentX)]
                                            [static_cast<std::size_t>(coloredBall->currentY)];
    // The callback runs after this coroutine has ended, so it holds handles and checks each by
    // itself: the board gets its unit back even if the ball is gone.
    engine::Handle<ColoredBall> falling(coloredBall);
    engine::Handle<ColoredBallManager> board(this);
    engine::moveAnchorY(*rect, std::floor(cell.y), kFallSeconds).onComplete([falling, board] {
        if (ColoredBallManager* b = board.get()) {
            b->decTouch();
        }
        if (ColoredBall* f = falling.get()) {
            f->beingTranslated = false;
            f->touchable_ = true;
        }
    });
    co_return;
}
