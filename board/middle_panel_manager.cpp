/*
 * Sizes the board panel and fills it with balls that fall in from above. At wake-up the panel's
 * width and height go to FieldManager, whose cell positions the later placing and dropping read,
 * so awake has to run before a spawn. A spawn asks ColoredBallManager to put balls in its grid,
 * stacks them above the column, then starts a task that drops them one frame later. The grid
 * therefore holds a ball at its final cell while its picture is still on the way. The panel can
 * also be shaken as a whole.
 */
#include "board/middle_panel_manager.hpp"

#include <cmath>

#include "board/colored_ball.hpp"
#include "board/colored_ball_manager.hpp"
#include "board/field_manager.hpp"
#include "common/instance_messages.hpp"
#include "common/rect_size_utils.hpp"
#include "common/single_instance.hpp"
#include "engine/application.hpp"
#include "engine/button.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"

namespace {
constexpr float kCanvasWidth = 1080.0f;
constexpr float kAnchorSpanFactor = 1.0058f;
constexpr float kWideAspect = 0.6666667f;
constexpr float kWideShrink = -0.2f;
constexpr float kDropSeconds = 0.2f;
constexpr float kRestSlack = 1.0f;
constexpr int kShakeVibrato = 10;
constexpr float kShakeRandomness = 90.0f;
}  // namespace

engine::Handle<MiddlePanelManager> MiddlePanelManager::instance;

MiddlePanelManager& MiddlePanelManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::MiddlePanelManager);
}

// Canvas height follows from the fixed width: an aspect of 0.5625 gives 1080 / 0.5625 = 1920, and
// an anchor span of 0.5 then gives 1920 * 0.5029, about 965.6.
float MiddlePanelManager::boardHeight(float aspect, float anchorSpan) {
    return (kCanvasWidth / aspect) * (anchorSpan * kAnchorSpanFactor);
}

void MiddlePanelManager::awake() {
    instance = this;
    panelRect = engine::Handle<engine::LayoutRect>(gameObject()->rect());
    engine::LayoutRect* rect = panelRect.get();
    if (rect == nullptr) {
        return;
    }
    const float a = engine::Application::cameraAspect();
    const float height = boardHeight(a, rect->anchorMax().y - rect->anchorMin().y);
    float width = RectSizeUtils::GetWidth(*rect);
    // From this aspect on the width shrinks in proportion to the aspect: at 0.75 the factor is 1 -
    // 0.15, so 1000 becomes 850. The new width must be set before the cell positions are computed
    // from it.
    if (a >= kWideAspect) {
        width = width + width * a * kWideShrink;
        RectSizeUtils::SetWidth(*rect, width);
    }
    rectSize = {width, height};
    FieldManager::Instance().initPositions(rectSize);
    // The board is a little taller than the panel's rectangle; a mask on the panel clips to the
    // board itself, measured like the cells from the panel's lower-left corner, and a unit wider
    // on the left and at the bottom, where balls come to rest on their cell's position rounded
    // down.
    if (auto* mask = gameObject()->getComponent<engine::RectMask>()) {
        mask->setInsets({-kRestSlack, -kRestSlack, RectSizeUtils::GetWidth(*rect) - width,
                         rect->height() - height});
    }
}

// Unlike the overload without arguments, this one does not call InitBalls, so balls already in the
// grid are not cleared first.
void MiddlePanelManager::RudeSpawn(const BallInfoGrid& ballInfos) {
    for (std::size_t x = 0; x < ballInfos.size(); ++x) {
        const BallInfoColumn column = ballInfos[x];
        SpawnColumn(static_cast<std::int32_t>(x), column);
    }
}

namespace {
// The centre of the cell just above the top of column x.
engine::Vec2 cursorAbove(std::int32_t x) {
    const FieldManager& field = FieldManager::Instance();
    const engine::Vec2 top =
        field.Positions()[static_cast<std::size_t>(x)][static_cast<std::size_t>(kBoardRows - 1)];
    return {top.x, top.y + field.CellSizeY()};
}
}  // namespace

BallList MiddlePanelManager::SpawnColumn(std::int32_t x, const BallInfoColumn& ballInfos) {
    return placeAbove(x, ColoredBallManager::Instance().generateColumn(x, ballInfos));
}

void MiddlePanelManager::RudeSpawn() {
    // InitBalls comes first because it empties the grid and sets the colour count from which the
    // random columns draw.
    ColoredBallManager::Instance().InitBalls();
    for (std::int32_t x = 0; x < kBoardColumns; ++x) {
        spawnColumn(x, 0);
    }
}

// Here y is the lowest row to fill, not a position: 0 fills the whole column with random colours.
BallList MiddlePanelManager::spawnColumn(std::int32_t x, std::int32_t y) {
    return placeAbove(x, ColoredBallManager::Instance().generateColumn(x, y));
}

BallList MiddlePanelManager::placeAbove(std::int32_t x, BallList generated) {
    // generateColumn returns an empty list for a column off the board; this check also keeps
    // cursorAbove from indexing outside the positions.
    if (x >= 0 && x < kBoardColumns) {
        doPlaceColumn(generated, cursorAbove(x));
    }
    return generated;
}

void MiddlePanelManager::doPlaceColumn(const BallList& bufferedList, engine::Vec2 columnCursor) {
    const float side = FieldManager::Instance().CellSizeY();
    std::vector<PlacedBall> placed;
    placed.reserve(bufferedList.size());
    engine::Vec2 cursor = columnCursor;
    for (const engine::Handle<ColoredBall>& h : bufferedList) {
        ColoredBall* ball = h.get();
        if (ball == nullptr || ball->rect() == nullptr) {
            continue;
        }
        engine::LayoutRect& rect = *ball->rect();
        ball->gameObject()->setParent(gameObject(), false);
        RectSizeUtils::SetHeight(rect, side);
        RectSizeUtils::SetWidth(rect, side);
        rect.setLocalScale({1.0f, 1.0f});
        // With both anchors at the lower-left corner, the anchored position uses the same
        // coordinates as FieldManager's cells.
        rect.setAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
        rect.setAnchoredPosition(cursor);
        if (engine::Button* button = ball->button()) {
            button->setInteractable(true);
            if (engine::Image* image = button->targetImage()) {
                image->setColor(engine::Color::white());
                // Filing a ball as spare hides its image, so a reused one must be shown again.
                image->setEnabled(true);
            }
        }
        placed.push_back({engine::Handle<ColoredBall>(ball), ball->life()});
        // Only placed balls advance the cursor, so empty cells of a saved column leave no gap:
        // from 1000 with a side of 90, balls for rows 0, 2 and 3 start at 1000, 1090 and 1180.
        cursor.y += side;
    }
    startTask(dropColumn(std::move(placed)));
}

engine::Task MiddlePanelManager::dropColumn(std::vector<PlacedBall> balls) {
    co_await engine::nextFrame();
    const FieldManager& field = FieldManager::Instance();
    for (const PlacedBall& placed : balls) {
        ColoredBall* ball = placed.ball.get();
        engine::LayoutRect* rect = ball != nullptr ? ball->rect() : nullptr;
        // A changed life means the ball was freed or reused during the wait, and its new use must
        // not be disturbed.
        if (rect == nullptr || ball->life() != placed.life) {
            continue;
        }
        // Only this ball refuses taps while it drops; the board's touch counter is not raised.
        ball->touchable_ = false;
        const engine::Vec2 cell = field.Positions()[static_cast<std::size_t>(ball->currentX)]
                                                   [static_cast<std::size_t>(ball->currentY)];
        engine::Handle<ColoredBall> dropping(ball);
        engine::moveAnchorY(*rect, std::floor(cell.y), kDropSeconds).onComplete([dropping] {
            if (ColoredBall* b = dropping.get()) {
                b->touchable_ = true;
            }
        });
    }
}

void MiddlePanelManager::DoShake(float duration, float strength) {
    engine::LayoutRect* rect = panelRect.get();
    if (rect == nullptr) {
        return;
    }
    // A shake ends where it began; one begun during another would begin (and so end) off
    // centre, so the running one is stopped and the panel put back first.
    if (shake_.running()) {
        shake_.kill();
        rect->setAnchoredPosition(shakeOrigin_);
    }
    shakeOrigin_ = rect->anchoredPosition();
    // The strength is given for the phone's board; a smaller board shakes as far in balls.
    const float scaled = strength * FieldManager::Instance().BoardScale();
    shake_ = engine::shakeAnchorPosition(*rect, duration, scaled, kShakeVibrato, kShakeRandomness,
                                         false, true);
}
