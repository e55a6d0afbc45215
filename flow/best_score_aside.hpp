#pragma once

#include <cstdint>

#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class TextLabel;
}

// The best score of the mode being played, shown beside the board on a landscape screen: the
// mode's stored best, or the score of this game once it is higher, with digits grouped by three.
class BestScoreAside : public engine::Component {
  public:
    // Set in the scene.
    engine::Handle<engine::TextLabel> best_;

    // What it shows now.
    std::int32_t Shown() const { return shown_; }

  protected:
    void onEnable() override;
    void update() override;
    // Scores change only with taps and the frames they start.
    bool updatesWithoutInput() const override { return false; }

  private:
    void refresh();

    std::int32_t shown_ = -1;
};
