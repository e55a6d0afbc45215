/*
 * Keeps one ball's colour, cell and touch state, and turns a tap on it into a removal. A tap
 * passes the ball's own check and then the board's, empties the removal list, and starts either a
 * chain search or the armed item from the ball's cell. Ball objects are reused, so switching one
 * off ends what its last life left running.
 */
#include "board/colored_ball.hpp"

#include <optional>

#include "board/ball_grid_colours.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball_manager.hpp"
#include "core/neighbours.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/tween.hpp"

void ColoredBall::init(std::int32_t color, std::int32_t x, std::int32_t y) {
    // A colour with no picture leaves the old picture showing, while colorNumber is set all the
    // same.
    if (engine::Image* image = image_color_.get()) {
        if (color >= 0 && static_cast<std::size_t>(color) < color_sprite_.size()) {
            image->setPicture(color_sprite_[static_cast<std::size_t>(color)]);
        }
    }
    colorNumber = color;
    currentX = x;
    currentY = y;
    if (engine::LayoutRect* r = rect()) {
        r->setLocalScale({1.0f, 1.0f});
    }
}

void ColoredBall::setArrayPosition(std::int32_t x, std::int32_t y) {
    currentX = x;
    currentY = y;
}

void ColoredBall::saveArrayPosition() {
    oldX = currentX;
    oldY = currentY;
}

void ColoredBall::changeArrayPosition(std::int32_t x, std::int32_t y) {
    // Saved first, or the old cell would be lost.
    saveArrayPosition();
    setArrayPosition(x, y);
}

void ColoredBall::endEarlierLife() {
    ++life_;
    vanishing_.stop();
    if (engine::LayoutRect* r = rect()) {
        engine::finishTweens(*r);
    }
    // Set after the tweens are finished, because their completions may write these flags too.
    touchable_ = true;
    beingTranslated = false;
    beingColumnTranslated = false;
}

void ColoredBall::onDisable() {
    // Switched off itself (not only with the game screen): the ball is free again.
    if (gameObject() != nullptr && !gameObject()->activeSelf()) {
        endEarlierLife();
    }
}

engine::Button* ColoredBall::button() const {
    if (engine::Button* cached = button_.get()) {
        return cached;
    }
    return getComponent<engine::Button>();
}

engine::LayoutRect* ColoredBall::rect() const {
    return gameObject() != nullptr ? gameObject()->rect() : nullptr;
}

void ColoredBall::ballClicked() {
    if (!touchable_) {
        return;
    }
    ColoredBallManager& board = ColoredBallManager::Instance();
    if (board.Touchable() != 0) {
        return;
    }
    if (board.BallFalling()) {
        return;
    }
    if (board.GameOver()) {
        return;
    }
    board.resetStreams();
    board.lastTouchedBall = engine::Handle<ColoredBall>(this);

    BoardLinks& links = boardLinks();
    const std::optional<ItemType> item = links.armedItem();
    if (!item) {
        // Asked before the search, which may change the grid. A lone ball makes a group of one,
        // too few to be removed, so it is still there to shake.
        const bool lone = !core::touchesColour(board.colours(), {currentX, currentY}, colorNumber);
        board.findColoredChain(currentX, currentY, true);
        if (lone) {
            board.ShakeLoneBall(*this);
        }
        return;
    }
    switch (*item) {
        case ItemType::Horizontal:
            board.UseItemHorizontal(currentX, currentY);
            break;
        case ItemType::Bomb:
            board.UseItemBomb(currentX, currentY, 3);
            break;
        default:
            // An item of no known kind: the tap removes nothing and the item stays armed.
            return;
    }
    links.disarmItem();
}
