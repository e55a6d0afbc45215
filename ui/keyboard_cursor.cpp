#include "ui/keyboard_cursor.hpp"

#include <algorithm>
#include <cmath>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/hit_test.hpp"
#include "engine/input.hpp"
#include "engine/layout_rect.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/selectable.hpp"
#include "ui/screen_stack_controller.hpp"

namespace {

using engine::Input;
using engine::Key;

// Buttons whose centres lie this close vertically count as one row when Tab orders them.
constexpr float kRowTolerance = 24.0f;

bool reachable(const engine::Scene& scene, engine::Selectable& selectable) {
    const engine::LayoutRect* rect =
        selectable.gameObject() != nullptr ? selectable.gameObject()->rect() : nullptr;
    return rect != nullptr &&
           engine::findTapTarget(scene, rect->worldRect().center()) == &selectable;
}

engine::Vec2 centreOf(const engine::Selectable& selectable) {
    return selectable.gameObject()->rect()->worldRect().center();
}

}  // namespace

std::optional<BoardCell> KeyboardCursor::boardCell() const {
    if (on_ != On::Board) {
        return std::nullopt;
    }
    return cell_;
}

ColoredBall* KeyboardCursor::ball() const {
    const BallGrid* grid = on_ == On::Board ? playableGrid() : nullptr;
    if (grid == nullptr) {
        return nullptr;
    }
    return (*grid)[static_cast<std::size_t>(cell_.column)][static_cast<std::size_t>(cell_.row)]
        .get();
}

engine::Selectable* KeyboardCursor::button() const {
    return on_ == On::Button ? button_.get() : nullptr;
}

// The board's grid while a game is the screen on top (no panel or dialog over it).
const BallGrid* KeyboardCursor::playableGrid() const {
    const ColoredBallManager* manager = board.get();
    if (manager == nullptr || !panel.live() ||
        ScreenStackController::getInstance().getScreenHead() != EnumScreen::GAME) {
        return nullptr;
    }
    return manager->CurrentBalls();
}

// Every button or toggle a tap at its centre would reach, balls aside (the arrows reach them),
// top row first and left to right within a row.
std::vector<engine::Selectable*> KeyboardCursor::tabStops() const {
    engine::Runtime* runtime = engine::Runtime::current();
    std::vector<engine::Selectable*> stops;
    if (runtime == nullptr) {
        return stops;
    }
    const engine::Scene& scene = runtime->scene();
    for (const auto& root : scene.roots()) {
        for (engine::Selectable* selectable : root->getComponentsInChildren<engine::Selectable>()) {
            if (selectable->getComponent<ColoredBall>() == nullptr &&
                reachable(scene, *selectable)) {
                stops.push_back(selectable);
            }
        }
    }
    std::stable_sort(stops.begin(), stops.end(), [](engine::Selectable* a, engine::Selectable* b) {
        const engine::Vec2 ca = centreOf(*a);
        const engine::Vec2 cb = centreOf(*b);
        if (std::fabs(ca.y - cb.y) > kRowTolerance) {
            return ca.y > cb.y;  // y points up: the higher one first
        }
        return ca.x < cb.x;
    });
    return stops;
}

void KeyboardCursor::stepButtons(int step) {
    const std::vector<engine::Selectable*> stops = tabStops();
    if (stops.empty()) {
        on_ = On::Nothing;
        return;
    }
    const int count = static_cast<int>(stops.size());
    int next = step > 0 ? 0 : count - 1;
    if (on_ == On::Button) {
        const auto at = std::find(stops.begin(), stops.end(), button_.get());
        if (at != stops.end()) {
            next = (static_cast<int>(at - stops.begin()) + step + count) % count;
        }
    }
    button_ = stops[static_cast<std::size_t>(next)];
    on_ = On::Button;
}

void KeyboardCursor::moveOnBoard(const BallGrid& grid, int dColumn, int dRow) {
    // The first arrow shows the cursor where it was last; later ones move it.
    cell_ =
        on_ == On::Board ? moveBoardCell(grid, cell_, dColumn, dRow) : settleBoardCell(grid, cell_);
    on_ = On::Board;
}

void KeyboardCursor::press() {
    engine::Runtime* runtime = engine::Runtime::current();
    const std::optional<engine::Rect> rect = target();
    if (runtime == nullptr || !rect) {
        return;
    }
    runtime->input().queueTap(rect->center());
    ownTapQueued_ = true;
}

// Follows the board as it changes; lets go of what is no longer there to be tapped.
void KeyboardCursor::keepOnSomething() {
    if (on_ == On::Board) {
        if (const BallGrid* grid = playableGrid()) {
            cell_ = settleBoardCell(*grid, cell_);
        } else {
            on_ = On::Nothing;
        }
    } else if (on_ == On::Button) {
        engine::Runtime* runtime = engine::Runtime::current();
        engine::Selectable* selectable = button_.get();
        if (runtime == nullptr || selectable == nullptr ||
            !reachable(runtime->scene(), *selectable)) {
            on_ = On::Nothing;
        }
    }
}

std::optional<engine::Rect> KeyboardCursor::target() const {
    if (on_ == On::Board) {
        const MiddlePanelManager* boardPanel = panel.get();
        const engine::LayoutRect* rect = boardPanel != nullptr ? boardPanel->PanelRect() : nullptr;
        return rect != nullptr ? boardCellRect(*rect, cell_) : std::nullopt;
    }
    if (on_ == On::Button) {
        if (engine::Selectable* selectable = button_.get()) {
            return selectable->gameObject()->rect()->worldRect();
        }
    }
    return std::nullopt;
}

void KeyboardCursor::drawOutline() {
    engine::LayoutRect* rect = outline.get();
    if (rect == nullptr) {
        return;
    }
    const std::optional<engine::Rect> at = target();
    if (at == drawn_) {
        return;  // unchanged: nothing to redraw
    }
    drawn_ = at;
    rect->gameObject()->setActive(at.has_value());
    if (at) {
        // The outline lies on the root canvas, whose lower-left corner is the canvas origin.
        rect->setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect->setPivot({0.0f, 0.0f});
        rect->setAnchoredPosition({at->x - kOutlineMargin, at->y - kOutlineMargin});
        rect->setSizeDelta({at->w + 2 * kOutlineMargin, at->h + 2 * kOutlineMargin});
    }
}

void KeyboardCursor::update() {
    engine::Runtime* runtime = engine::Runtime::current();
    if (runtime == nullptr) {
        return;
    }
    // A click or a touch puts the keyboard cursor away; the tap it queued itself does not.
    const auto& pointer = runtime->input().pointerEvents();
    const bool pressed = std::any_of(
        pointer.begin(), pointer.end(),
        [](const engine::PointerEvent& e) { return e.phase == engine::PointerEvent::Phase::Down; });
    if (pressed && !ownTapQueued_) {
        on_ = On::Nothing;
    }
    ownTapQueued_ = false;
    keepOnSomething();

    const int dColumn = (Input::keyDown(Key::Right) ? 1 : 0) - (Input::keyDown(Key::Left) ? 1 : 0);
    const int dRow = (Input::keyDown(Key::Up) ? 1 : 0) - (Input::keyDown(Key::Down) ? 1 : 0);
    if (dColumn != 0 || dRow != 0) {
        if (const BallGrid* grid = playableGrid()) {
            moveOnBoard(*grid, dColumn, dRow);
        } else {
            // No board on top: the arrows walk the buttons as Tab does.
            stepButtons(dColumn + -dRow > 0 ? 1 : -1);
        }
    }
    if (Input::keyDown(Key::Tab)) {
        stepButtons(1);
    }
    if (Input::keyDown(Key::BackTab)) {
        stepButtons(-1);
    }
    if (Input::keyDown(Key::Enter) || Input::keyDown(Key::Space)) {
        if (on_ == On::Nothing) {
            // The first press shows where the cursor is; the next one taps.
            if (const BallGrid* grid = playableGrid()) {
                moveOnBoard(*grid, 0, 0);
            } else {
                stepButtons(1);
            }
        } else {
            press();
        }
    }
    drawOutline();
}
