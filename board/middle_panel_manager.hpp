#pragma once

#include <cstdint>
#include <vector>

#include "board/board_types.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"
#include "engine/tween.hpp"

namespace engine {
class LayoutRect;
}

// The board panel: the rectangle of the game screen in which the balls are drawn. When it is
// created it sizes the board to the screen and sets up the geometry; it places the balls of every
// generated column above the board and drops them into their cells, spawns new and saved boards
// and shakes the board on request.
class MiddlePanelManager : public engine::Component {
  public:
    // The registered board panel; UnassignedInstanceError when none is live.
    static MiddlePanelManager& Instance();
    // The registered board panel, or nullptr.
    static MiddlePanelManager* Registered() { return instance.get(); }

    engine::Vec2 RectSize() const { return rectSize; }
    engine::LayoutRect* PanelRect() const { return panelRect.get(); }

    // Rebuilds a saved board (after InitBalls).
    void RudeSpawn(const BallInfoGrid& ballInfos);
    BallList SpawnColumn(std::int32_t x, const BallInfoColumn& ballInfos);
    // A fresh random board: InitBalls, then all eleven columns.
    void RudeSpawn();
    // Column x with random colours from row y upwards, placed and dropping.
    BallList spawnColumn(std::int32_t x, std::int32_t y);
    // Places the balls of a generated column from the cursor upwards and starts their drop.
    void doPlaceColumn(const BallList& bufferedList, engine::Vec2 columnCursor);
    // A placed ball and the life it was placed in (a ball freed and handed out again before
    // its drop starts is left to its new life).
    struct PlacedBall {
        engine::Handle<ColoredBall> ball;
        std::uint32_t life = 0;
    };
    engine::Task dropColumn(std::vector<PlacedBall> balls);
    // Shakes the panel; `strength` is in the units of the phone's board (see
    // FieldManager::BoardScale), so the board moves as many balls far at every window shape.
    void DoShake(float duration, float strength);

    // Board height for a panel rectangle whose vertical anchors span `anchorSpan` of a screen
    // 1080 units wide with aspect `aspect` (width / height).
    static float boardHeight(float aspect, float anchorSpan);

  protected:
    void awake() override;

  private:
    // Places the generated balls of column x above the board and starts their drop.
    BallList placeAbove(std::int32_t x, BallList generated);

    engine::Handle<engine::LayoutRect> panelRect;
    engine::Vec2 rectSize{};
    engine::Tween shake_;
    engine::Vec2 shakeOrigin_{};

    static engine::Handle<MiddlePanelManager> instance;
};
