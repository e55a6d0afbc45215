#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/image.hpp"
#include "engine/picture.hpp"
#include "engine/task.hpp"
#include "persistence/save_info.hpp"

namespace engine {
class Button;
class LayoutRect;
}  // namespace engine

// One ball of the board: a component of a pooled ball object that also carries the ball's
// layout rectangle, its image (which is also the button's image and image_color_) and a button
// whose click calls ballClicked.
class ColoredBall : public engine::Component {
  public:
    std::int32_t colorNumber = 0;
    std::int32_t currentX = 0;
    std::int32_t currentY = 0;
    std::int32_t oldX = 0;
    std::int32_t oldY = 0;
    bool wereNull = true;
    // False while a drop brings the ball into place; taps on it are ignored meanwhile.
    bool touchable_ = true;
    // A fall of this ball is animating.
    bool beingTranslated = false;
    // This ball's column is sliding sideways.
    bool beingColumnTranslated = false;
    // Pictures by colour number (at least six).
    std::vector<engine::PicturePtr> color_sprite_;
    // The image that shows the colour picture.
    engine::Handle<engine::Image> image_color_;

    // Sets the picture and colour, the cell, and a scale of 1 (a removed ball was shrunk).
    void init(std::int32_t color, std::int32_t x, std::int32_t y);
    void setArrayPosition(std::int32_t x, std::int32_t y);
    void saveArrayPosition();
    void changeArrayPosition(std::int32_t x, std::int32_t y);
    std::array<std::int32_t, 2> currentXY() const { return {currentX, currentY}; }
    std::array<std::int32_t, 2> oldXY() const { return {oldX, oldY}; }
    std::int32_t ColorNumber() const { return colorNumber; }

    // The saved form of this ball's cell; writing it sets the colour number only (the picture
    // stays as it is).
    ::BallInfo BallInfo() const { return ::BallInfo{colorNumber}; }
    void BallInfo(const ::BallInfo& info) { colorNumber = info.color_; }

    // The tap entry, connected to the ball's button.
    void ballClicked();

    // The ball's button and rectangle on its own object (nullptr when it has none).
    engine::Button* button() const;
    engine::LayoutRect* rect() const;
    // The button, as the ball template found it (saves a look-up on every removal).
    engine::Handle<engine::Button> button_;

    // The running vanishing animation of this ball, if any (set by the board controller).
    engine::TaskHandle vanishing_;

    // Ends what an earlier life left running on the ball, so that it is handed out again at
    // rest: its slides, falls and drops end at once (their completions give back the touch
    // units they hold), its vanishing animation stops, it takes taps again and a drop planned
    // for its earlier life leaves it alone (see life()). Runs when the ball is freed (its object
    // switched off) and when the pool hands it out.
    void endEarlierLife();
    // Counts the ball's lives: a task that plans to move the ball later notes it and lets the
    // ball be when it has changed.
    std::uint32_t life() const { return life_; }

  protected:
    void onDisable() override;

  private:
    std::uint32_t life_ = 0;
};
