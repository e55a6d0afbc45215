#pragma once

#include <optional>
#include <vector>

#include "board/board_cursor.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"

namespace engine {
class GameObject;
class LayoutRect;
class Selectable;
}  // namespace engine
class ColoredBall;
class ColoredBallManager;
class MiddlePanelManager;

// Keyboard play. The arrows move a cursor over the board's balls while a game is on top; Tab and
// Shift+Tab move it over the buttons a tap could reach on the screen on top (on screens without
// a board the arrows do that too); Enter or Space taps what it is on, through the same path a
// click takes (one frame later). The cursor stays on a ball as the board changes, hides when the
// thing it was on goes away or when the mouse or a touch taps, and comes back on the next key.
// Escape stays the back key and is not read here.
class KeyboardCursor : public engine::Component {
  public:
    // Wiring: the board, its panel, and the outline that is drawn where the cursor is.
    engine::Handle<ColoredBallManager> board;
    engine::Handle<MiddlePanelManager> panel;
    engine::Handle<engine::LayoutRect> outline;

    // What the cursor is on this frame, for whatever is drawn with it (an item preview): the
    // board cell, when it stands on the board and is shown; the ball in that cell; the button.
    std::optional<BoardCell> boardCell() const;
    ColoredBall* ball() const;
    engine::Selectable* button() const;
    bool shown() const { return on_ != On::Nothing; }

    // Units the outline stands out around what it is on.
    static constexpr float kOutlineMargin = 6.0f;

  protected:
    void update() override;
    // Hidden, it waits for keys; shown, it follows what it is on in every frame.
    bool updatesWithoutInput() const override { return on_ != On::Nothing; }

  private:
    enum class On { Nothing, Board, Button };

    const BallGrid* playableGrid() const;
    std::vector<engine::Selectable*> tabStops() const;
    void stepButtons(int step);
    void moveOnBoard(const BallGrid& grid, int dColumn, int dRow);
    void press();
    void keepOnSomething();
    std::optional<engine::Rect> target() const;
    void drawOutline();

    On on_ = On::Nothing;
    BoardCell cell_{};
    engine::Handle<engine::Selectable> button_;
    bool ownTapQueued_ = false;
    std::optional<engine::Rect> drawn_;
};
