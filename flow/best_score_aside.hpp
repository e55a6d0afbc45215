#pragma once

#include <cstdint>

#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class TextLabel;
}

// The best score of the mode being played, shown beside the board on a landscape screen: the
// mode's recorded best (raised when a game ends or is left), with digits grouped by three. The
// score of the game in play is not one until then: a restart does not record it.
class BestScoreAside : public engine::Component {
  public:
    // Set in the scene.
    engine::Handle<engine::TextLabel> best_;

    // What it shows now.
    std::int32_t Shown() const { return shown_; }

  protected:
    void onEnable() override;
    void update() override;
    // The best changes only when a game ends, after a tap or in a frame that animates.
    bool updatesWithoutInput() const override { return false; }

  private:
    void refresh();

    std::int32_t shown_ = -1;
};
