#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "board/board_cursor.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/lazy_picture.hpp"
#include "engine/math.hpp"

namespace engine {
class TextLabel;
}
class ColoredBallManager;
class KeyboardCursor;
class MiddlePanelManager;

// What a tap would clear, shown before the tap: with the mouse over a ball (or the keyboard
// cursor on one) while the board takes taps, every ball the tap would remove gets a ring and the
// points it would score are shown above it. That is the ball's group, or with an item armed the
// item's area. Nothing shows for a lone ball, while balls move, over a dialog, or once the game
// is over. The rings are made as they are first needed and kept. Lives on an overlay of the game
// screen drawn above the board.
class BoardPreview : public engine::Component {
  public:
    // Set in the scene.
    engine::Handle<ColoredBallManager> board;
    engine::Handle<MiddlePanelManager> panel;
    engine::Handle<KeyboardCursor> cursor;
    engine::Handle<engine::TextLabel> points_;
    engine::LazyPicturePtr ringPicture_;

    // The cells previewed now, and their points (0 with none).
    const std::vector<BoardCell>& Cells() const { return shown_; }
    std::int32_t Points() const { return shownPoints_; }

    // The cells a tap on `at` would remove: the group (two or more balls) or the armed item's
    // area; empty when nothing would go.
    static std::vector<BoardCell> cellsFor(const ColoredBallManager& board, BoardCell at);
    // Where the points of a preview of `size` go (canvas units): above the cells of `area`, or
    // below them when there is no room above, so they hide none of it, and within `board`;
    // `at` is the cell pointed at.
    static engine::Vec2 pointsPlace(const std::vector<engine::Rect>& area, engine::Rect at,
                                    engine::Vec2 size, engine::Rect board);

  protected:
    void update() override;
    void onDisable() override;
    // Without input the preview changes only when the board comes to rest under the pointer.
    bool updatesWithoutInput() const override { return awaitingRest_; }

  private:
    // The cell under the keyboard cursor or the mouse, when the board would take a tap there.
    std::optional<BoardCell> pointedCell() const;
    void show(const std::vector<BoardCell>& cells, std::int32_t points, BoardCell at);

    std::vector<BoardCell> shown_;
    std::int32_t shownPoints_ = 0;
    bool awaitingRest_ = false;
    std::vector<engine::Handle<engine::GameObject>> rings_;
};
