#include "scene/layout.hpp"

#include <algorithm>

namespace game_scene {
namespace {

constexpr float kDesignHeight = 1920.0f;
constexpr float kTopBar = 250.0f;
constexpr float kBottomStrip = 190.0f;
constexpr float kGap = 24.0f;
constexpr float kSideMargin = 30.0f;
constexpr int kColumns = 11;
constexpr int kRows = 15;
// The board panel makes the board this much taller than its anchor span.
constexpr float kHeightFactor = 1.0058f;
// From this aspect on the board panel narrows the board to width * (1 - 0.2 * aspect).
constexpr float kWideAspect = 0.6666667f;
// From this aspect on the item buttons and the best score stand beside the board.
constexpr float kLandscapeAspect = 1.3f;

}  // namespace

float designScale(engine::Vec2 canvasSize) {
    return std::min(1.0f, canvasSize.y / kDesignHeight);
}

BoardLayout boardLayout(engine::Vec2 canvasSize) {
    const float s = designScale(canvasSize);
    BoardLayout layout;
    const float aspect = canvasSize.x / canvasSize.y;
    layout.landscape = aspect >= kLandscapeAspect;
    layout.topBar = kTopBar * s;
    layout.bottomStrip = layout.landscape ? 0.0f : kBottomStrip * s;
    const float available = canvasSize.y - layout.topBar - layout.bottomStrip - 2.0f * kGap * s;
    const float maxWidth = canvasSize.x - 2.0f * kSideMargin;
    layout.cell = std::max(1.0f, std::min(maxWidth / kColumns, available / kRows));

    const float boardHeight = layout.cell * kRows;
    const float bottom =
        layout.bottomStrip + kGap * s + std::max(0.0f, available - boardHeight) * 0.4f;
    const float span = boardHeight / (canvasSize.y * kHeightFactor);
    layout.anchorBottom = bottom / canvasSize.y;
    layout.anchorTop = layout.anchorBottom + span;

    const float width = layout.cell * kColumns;
    layout.panelWidth = aspect >= kWideAspect ? width / (1.0f - 0.2f * aspect) : width;
    if (layout.landscape) {
        layout.sideWidth = (canvasSize.x - width) / 2.0f - kSideMargin * s;
        layout.sideScale = std::min(layout.sideWidth / 400.0f, available / 900.0f);
    }
    return layout;
}

}  // namespace game_scene
