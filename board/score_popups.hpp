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
// theirs. Counted in frames: a short pop, a rise of kRise units over kFrames frames, held opaque
// for kHoldFrames, then fading out. Switching the labels' parent off (the game screen closing)
// puts every label away, so none is left half-risen for the next game. Registers itself in its
// creation step.
class ScorePopups : public engine::Component {
  public:
    static constexpr int kFrames = 24;
    static constexpr int kHoldFrames = 10;
    static constexpr float kRise = 120.0f;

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
                                 engine::Color color);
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
