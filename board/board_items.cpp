/*
 * Carries out the removals that reach beyond a colour group: a bomb's area, a whole row, and the
 * bottom rows. Each one asks the core rules for the cells while the grid is still intact, puts
 * their balls on deactivatedBalls, and lets removeCollected do the removal. That list is shared
 * with the tap search, so it has to be empty when collecting starts and is emptied again
 * afterwards.
 */
#include "audio/audio_manager.hpp"
#include "board/ball_grid_colours.hpp"
#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "core/areas.hpp"
#include "core/play.hpp"

namespace {
constexpr float kBombShakeSeconds = 0.7f;
constexpr float kBombShakeStrength = 100.0f;
constexpr float kRowShakeSeconds = 0.2f;
constexpr float kRowShakeStrength = 50.0f;

void appendCells(CellList& list, const core::Cells& cells) {
    for (const core::Cell c : cells) {
        list.push_back({c.column, c.row});
    }
}

}  // namespace

void ColoredBallManager::GetBallsBomb(CellList& list, std::int32_t x, std::int32_t y,
                                      std::int32_t n) const {
    core::Cells cells;
    core::appendRowSpan(colours(), cells, x, y, n);
    appendCells(list, cells);
}

CellList ColoredBallManager::FindBombNeighbors(std::int32_t x, std::int32_t y,
                                               std::int32_t size) const {
    CellList list;
    appendCells(list, core::bombArea(colours(), {x, y}, size));
    return list;
}

// A list shorter than kLeastRemoval removes nothing but is still emptied. The touch unit is taken
// before the removal starts. The list may be cleared only after destroyBalls returns, because
// addPreviousBalls notes its size during that call.
void ColoredBallManager::removeCollected() {
    if (deactivatedBalls.size() >= core::kLeastRemoval) {
        addTouch();
        destroyBalls(deactivatedBalls);
    }
    deactivatedBalls.clear();
    destroyedBallsStreams = -1;
}

void ColoredBallManager::UseItemBomb(std::int32_t x, std::int32_t y, std::int32_t size) {
    for (const core::Cell c : core::collect(colours(), {core::Move::Kind::Bomb, {x, y}, size})) {
        deactivatedBalls.emplace_back(ballAt(c.column, c.row));
    }
    // The outcome is not reported back, so the shake and the sound follow even when too few balls
    // were collected.
    removeCollected();
    MiddlePanelManager::Instance().DoShake(kBombShakeSeconds, kBombShakeStrength);
    AudioManager::Instance().PlayUiSound(UISoundType::bomb);
}

void ColoredBallManager::UseItemHorizontal(std::int32_t x, std::int32_t y) {
    for (const core::Cell c : core::collect(colours(), {core::Move::Kind::Row, {x, y}})) {
        deactivatedBalls.emplace_back(ballAt(c.column, c.row));
    }
    removeCollected();
    MiddlePanelManager::Instance().DoShake(kRowShakeSeconds, kRowShakeStrength);
    AudioManager::Instance().PlayUiSound(UISoundType::Horizontal);
}

// Unlike the two items, this adds no shake or sound of its own.
void ColoredBallManager::ScoreEventHorizontal() {
    for (const core::Cell c : core::bottomRowsArea(colours())) {
        deactivatedBalls.emplace_back(ballAt(c.column, c.row));
    }
    removeCollected();
}
