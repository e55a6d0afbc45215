#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine
class RankingListController;

// The leaderboard screen of the local game services: the ranking of one mode in a list, with a
// tab per mode to see the others. Opened by the platform's ShowLeaderboardUI(mode) and closed by
// its button or the back key (both through CanvasController). Registers itself when created.
class LeaderboardScreen : public engine::Component {
  public:
    // The registered screen, or nullptr.
    static LeaderboardScreen* Registered();

    // Set in the scene.
    engine::Handle<RankingListController> list_;
    engine::Handle<engine::TextLabel> modeText_;
    // The tabs' buttons and labels, indexed by the mode's number.
    std::vector<engine::Handle<engine::Image>> tabImages_;
    std::vector<engine::Handle<engine::TextLabel>> tabLabels_;
    engine::Color tabOn{0.0f, 0.0f, 1.0f, 1.0f};
    engine::Color tabOff{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color tabTextOn{1.0f, 1.0f, 1.0f, 1.0f};
    engine::Color tabTextOff{0.0f, 0.0f, 0.0f, 1.0f};

    // Opens the screen (unless it is on top already) on the table of `mode`; a number no mode has
    // shows the default mode.
    void Open(std::int32_t mode);
    // Shows the table of `mode` (the tabs), from the top.
    void ShowMode(std::int32_t mode);
    void Close();

    std::int32_t mode() const { return mode_; }

  protected:
    void awake() override;

  private:
    std::int32_t mode_ = 0;
    std::uint64_t request_ = 0;

    static engine::Handle<LeaderboardScreen> instance;
};
