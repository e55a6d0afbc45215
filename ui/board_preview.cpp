/*
 * Previews what a tap would remove, with a ring around each affected ball and a label showing the
 * points. On every update the pointed cell is looked up, turned into the list of cells the tap
 * would take, and scored. The result is compared with what was last shown, and objects in the
 * scene are touched only when it differs. Rings are created on demand and then reused, while the
 * label is moved to a place worked out from the rectangles of the affected cells.
 */
#include "ui/board_preview.hpp"

#include <algorithm>
#include <string>

#include "board/ball_grid_colours.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "board/score_popups.hpp"
#include "board/tap_move.hpp"
#include "core/play.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"
#include "flow/boost_item.hpp"
#include "flow/game_mode_manager.hpp"
#include "ui/dialog_window_manager.hpp"
#include "ui/keyboard_cursor.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

void appendCells(std::vector<BoardCell>& cells, const core::Cells& found) {
    for (const core::Cell c : found) {
        cells.push_back({c.column, c.row});
    }
}

}  // namespace

// Runs the same tapMove and core::collect steps on the board's colours without changing the board,
// which is const here. An empty result means there is nothing to preview: the cell is off the
// board or empty, no move comes of the tap, or too few balls would go.
std::vector<BoardCell> BoardPreview::cellsFor(const ColoredBallManager& board, BoardCell at) {
    const BallGridColours colours = board.colours();
    // The order matters: emptyAt is asked only about a cell already known to be on the board.
    if (!core::onBoard({at.column, at.row}) || core::emptyAt(colours, at.column, at.row)) {
        return {};
    }
    // Without a registered game flow, or with no active item, armed stays empty and tapMove judges
    // a tap made without an item.
    const GameModeManager* flow = GameModeManager::Registered();
    const BoostItem* item = flow != nullptr ? flow->GetActiveBoostItem() : nullptr;
    const std::optional<ItemType> armed =
        item != nullptr ? std::optional<ItemType>(item->GetBoostItemType()) : std::nullopt;
    std::vector<BoardCell> cells;
    if (const std::optional<core::Move> move = tapMove(armed, {at.column, at.row})) {
        appendCells(cells, core::collect(colours, *move));
    }
    // A tap removes two balls or more, or nothing.
    if (cells.size() < core::kLeastRemoval) {
        cells.clear();
    }
    return cells;
}

// A keyboard cursor that is shown takes precedence over the pointer, whose position is then not
// consulted at all.
std::optional<BoardCell> BoardPreview::pointedCell() const {
    const ColoredBallManager* b = board.get();
    const MiddlePanelManager* p = panel.get();
    if (b == nullptr || p == nullptr || p->PanelRect() == nullptr || b->CurrentBalls() == nullptr) {
        return std::nullopt;
    }
    // Only while a tap there would be taken.
    if (b->Touchable() != 0 || b->BallFalling() || b->GameOver() || b->PushPending()) {
        return std::nullopt;
    }
    const DialogWindowManager* dialogs = DialogWindowManager::Instance.get();
    if (dialogs != nullptr && dialogs->IsShowDialog()) {
        return std::nullopt;
    }
    if (const KeyboardCursor* keys = cursor.get(); keys != nullptr && keys->shown()) {
        return keys->boardCell();
    }
    const std::optional<engine::Vec2> hover = engine::Input::hoverPosition();
    if (!hover) {
        return std::nullopt;
    }
    // Only rows below the column's height are tried, so with a height of 3 rows 0 to 2 are tested
    // and pointing above them finds nothing.
    for (int x = 0; x < kBoardColumns; ++x) {
        const int height = columnHeight(*b->CurrentBalls(), x);
        for (int y = 0; y < height; ++y) {
            const std::optional<engine::Rect> r = boardCellRect(*p->PanelRect(), {x, y});
            if (r && r->contains(*hover)) {
                return BoardCell{x, y};
            }
        }
    }
    return std::nullopt;
}

void BoardPreview::update() {
    const ColoredBallManager* b = board.get();
    const std::optional<BoardCell> at = pointedCell();
    // Pointed at while the board's balls move: look again each frame until they rest.
    const KeyboardCursor* keys = cursor.get();
    const bool pointing =
        engine::Input::hoverPosition().has_value() || (keys != nullptr && keys->shown());
    // A non-zero touch counter counts as moving only while the game screen is on top. The pause
    // screen also holds a unit of it, and waiting for that would have nothing to do with balls
    // coming to rest.
    const bool moving =
        b != nullptr && !b->GameOver() &&
        (b->BallFalling() || b->PushPending() ||
         (b->Touchable() != 0 &&
          ScreenStackController::getInstance().getScreenHead() == EnumScreen::GAME));
    awaitingRest_ = pointing && moving;
    std::vector<BoardCell> cells;
    if (b != nullptr && at) {
        cells = cellsFor(*b, *at);
    }
    // Cells are filled in only when the board exists, so b is not null whenever the score is
    // calculated.
    const std::int32_t points =
        cells.empty() ? 0 : b->CalculationScore(static_cast<std::int32_t>(cells.size()));
    if (cells == shown_ && points == shownPoints_) {
        return;  // unchanged: nothing to redraw
    }
    // A missing cell always comes with no cells and 0 points, so the default cell given here never
    // places the label.
    show(cells, points, at.value_or(BoardCell{}));
}

// Also resets the remembered cells and points, so the first update after enabling again draws
// whatever is pointed at instead of taking it as unchanged.
void BoardPreview::onDisable() {
    show({}, 0, {});
}

void BoardPreview::show(const std::vector<BoardCell>& cells, std::int32_t points, BoardCell at) {
    shown_ = cells;
    shownPoints_ = points;
    const MiddlePanelManager* p = panel.get();
    const engine::LayoutRect* panelRect = p != nullptr ? p->PanelRect() : nullptr;
    // The pool grows to the largest area shown and does not shrink: with 3 rings and 5 cells,
    // Ring4 and Ring5 are added. An inactive object gets no new rings.
    while (rings_.size() < cells.size() && gameObject()->activeInHierarchy()) {
        engine::GameObject& ring =
            gameObject()->createChild("Ring" + std::to_string(rings_.size() + 1));
        auto& rect = ring.addComponent<engine::LayoutRect>();
        rect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        auto& image = ring.addComponent<engine::Image>();
        image.setPicture(ringPicture_);
        rings_.emplace_back(&ring);
    }
    for (std::size_t i = 0; i < rings_.size(); ++i) {
        engine::GameObject* ring = rings_[i].get();
        if (ring == nullptr) {
            continue;
        }
        // Rings beyond the number of cells get no rectangle and are hidden below, as are all of
        // them when the panel has none.
        const std::optional<engine::Rect> r = i < cells.size() && panelRect != nullptr
                                                  ? boardCellRect(*panelRect, cells[i])
                                                  : std::nullopt;
        ring->setActive(r.has_value());
        if (r) {
            // A little larger than the cell, so the ring lies around the ball.
            constexpr float kGrow = 1.16f;
            ring->rect()->setSizeDelta({r->w * kGrow, r->h * kGrow});
            ring->rect()->setWorldPosition(r->center());
        }
    }
    if (engine::TextLabel* label = points_.get()) {
        const std::optional<engine::Rect> r =
            points > 0 && panelRect != nullptr ? boardCellRect(*panelRect, at) : std::nullopt;
        label->gameObject()->setActive(r.has_value());
        if (r) {
            label->setText(ScorePopups::PointsText(points));
            const engine::Rect whole = panelRect->worldRect();
            const engine::Rect boardRect{whole.x, whole.y, p->RectSize().x, p->RectSize().y};
            std::vector<engine::Rect> area;
            for (const BoardCell cell : cells) {
                if (const std::optional<engine::Rect> c = boardCellRect(*panelRect, cell)) {
                    area.push_back(*c);
                }
            }
            label->gameObject()->rect()->setWorldPosition(
                pointsPlace(area, *r, label->gameObject()->rect()->size(), boardRect));
        }
    }
}

// Returns the centre for a label of the given size, with y growing upwards. For a cell at y 200
// and 100 high, a label 40 high and a board from 0 to 800, the gap is 15 and the label needs room
// up to 355, so its centre lies at 335.
engine::Vec2 BoardPreview::pointsPlace(const std::vector<engine::Rect>& area, engine::Rect at,
                                       engine::Vec2 size, engine::Rect board) {
    float top = at.y + at.h;
    float bottom = at.y;
    for (const engine::Rect& r : area) {
        top = std::max(top, r.y + r.h);
        bottom = std::min(bottom, r.y);
    }
    const float gap = at.h * 0.15f;
    const float half = size.y * 0.5f;
    const float low = board.x + size.x * 0.5f;
    const float high = board.x + board.w - size.x * 0.5f;
    // A label wider than the board makes low exceed high, which std::clamp does not allow, so it
    // is centred instead. A 600 wide label on a board from 0 to 500 gives 300 and 200, and x
    // becomes 250.
    const float x = low <= high ? std::clamp(at.center().x, low, high) : board.center().x;
    // Above the area, else below it, else (an area as tall as the board) over the ball pointed
    // at, kept on the board.
    if (top + gap + 2.0f * half <= board.y + board.h) {
        return {x, top + gap + half};
    }
    // With the same sizes, a cell at y 700 reaches the board's top edge at 800. The label would
    // need 855 above it, so it goes below, centred at 665.
    if (bottom - gap - 2.0f * half >= board.y) {
        return {x, bottom - gap - half};
    }
    return {x, std::clamp(at.center().y, board.y + half, board.y + board.h - half)};
}
