#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"

namespace engine {
class TextLabel;
}

// The points of each removal as a "+N" that rises and fades from where the removed balls were.
// The labels are made in the scene (inactive) and reused in turn, so quick removals each get
// theirs. Counted in frames: a short pop, a rise of kRise units of the phone's board (scaled to
// this board) over kFrames frames, held opaque for kHoldFrames, then fading out. A popup starts
// low enough, and far enough from the sides, to stay on the board all the way. Switching the
// labels' parent off (the game screen closing) puts every label away, so none is left half-risen
// for the next game. Registers itself in its creation step.
class ScorePopups : public engine::Component {
  public:
    static constexpr int kFrames = 24;
    static constexpr int kHoldFrames = 10;
    static constexpr float kRise = 120.0f;
    // The largest scale of the pop.
    static constexpr float kPeakPop = 1.12f;

    // The registered popups, or nullptr.
    static ScorePopups* Registered() { return instance.get(); }

    // Set in the scene: the labels, inactive, on rectangles anchored at their parent's
    // lower-left corner.
    std::vector<engine::Handle<engine::TextLabel>> labels_;

    // "+120" for 120 points.
    static std::string PointsText(std::int32_t points);

    // "+points" rising from `worldCentre` (canvas units). Nothing without labels.
    void Show(std::int32_t points, engine::Vec2 worldCentre);

    static engine::Task RiseTask(engine::Handle<engine::TextLabel> label, engine::Vec2 from,
                                 float rise, engine::Color color);
    // Where a popup of `size` rising `rise` from `from` starts so that it stays within `board`
    // (canvas rectangles; a board too small for it keeps it centred on the board).
    static engine::Vec2 startOnBoard(engine::Vec2 from, engine::Vec2 size, float rise,
                                     engine::Rect board);
    // The label's scale in frame `frame` of its rise: a quick pop, then 1.
    static float popScale(int frame);

  protected:
    void awake() override;
    void onDisable() override;

  private:
    std::vector<engine::TaskHandle> tasks_;
    std::vector<engine::Color> colors_;
    std::size_t next_ = 0;

    static engine::Handle<ScorePopups> instance;
};
