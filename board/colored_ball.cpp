/*
 * Holds a ball's state through its pooled lives and turns a tap on it into a move. A life starts
 * with init, the board controller then keeps the ball's cell in step with the grid, and
 * endEarlierLife puts it to rest before it is used again. A tap passes several guards, becomes a
 * core move, and is recorded before the board plays it.
 */
#include "board/colored_ball.hpp"

#include <optional>

#include "board/ball_grid_colours.hpp"
#include "board/board_links.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/tap_move.hpp"
#include "core/play.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/tween.hpp"

// A colour without a picture leaves the old picture showing, but the number is stored all the
// same. The rules read colorNumber and never the picture.
void ColoredBall::init(std::int32_t color, std::int32_t x, std::int32_t y) {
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

// The old cell has to be saved first, or oldX and oldY would receive the new one.
void ColoredBall::changeArrayPosition(std::int32_t x, std::int32_t y) {
    saveArrayPosition();
    setArrayPosition(x, y);
}

void ColoredBall::endEarlierLife() {
    // The count rises before the tweens finish, so anything their completions set off already sees
    // a new life. The flags below come last and override whatever those completions wrote.
    ++life_;
    vanishing_.stop();
    if (engine::LayoutRect* r = rect()) {
        engine::finishTweens(*r);
    }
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

// The tap is dropped while this ball is dropping in, while touch units are held, while balls fall,
// or after the game has ended. Past these guards the grid is at rest, so currentX and currentY
// name the ball's true cell.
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
    // Clears anything an earlier search left on the list, so this tap removes only its own balls.
    board.resetStreams();
    board.lastTouchedBall = engine::Handle<ColoredBall>(this);

    BoardLinks& links = boardLinks();
    const std::optional<core::Move> move = tapMove(links.armedItem(), {currentX, currentY});
    if (!move) {
        // An item of no known kind: the tap removes nothing and the item stays armed.
        return;
    }
    if (move->kind == core::Move::Kind::Group) {
        // The group is measured before findColoredChain runs, because afterwards its balls are
        // gone from the grid. A lone ball is not recorded as a move, but the search still runs and
        // leaves the list clean.
        const bool lone = core::collect(board.colours(), *move).size() < core::kLeastRemoval;
        // The record takes the move before its outcome (which may end the game).
        if (!lone) {
            links.movePlayed(*move);
        }
        board.findColoredChain(currentX, currentY, true);
        if (lone) {
            board.ShakeLoneBall(*this);
        }
        return;
    }
    links.movePlayed(*move);
    if (move->kind == core::Move::Kind::Bomb) {
        board.UseItemBomb(currentX, currentY, move->reach);
    } else {
        board.UseItemHorizontal(currentX, currentY);
    }
    // Disarming waits until the removal has been played, because removalBegins is called during it
    // and expects the item to be still unused.
    links.disarmItem();
}
