#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "services/score_store.hpp"

namespace engine {
class Image;
class TextLabel;
}  // namespace engine
class RankingListController;

// The leaderboard screen of the local game services: the ranking of one mode in a list, with a
// tab per mode to see the others and a tab per span (all time, this week, today). With online
// rankings on it shows the service's boards, and says so, or says when it shows the player's
// own list instead. Opened by the platform's ShowLeaderboardUI(mode) and closed by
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
    // Optional: the span tabs, in the order of kSpans.
    std::array<engine::Handle<engine::Image>, 3> spanImages_;
    std::array<engine::Handle<engine::TextLabel>, 3> spanLabels_;
    static constexpr std::array<ScoreStore::BoardSpan, 3> kSpans = {
        ScoreStore::BoardSpan::All, ScoreStore::BoardSpan::Week, ScoreStore::BoardSpan::Today};

    // Opens the screen (unless it is on top already) on the table of `mode`; a number no mode has
    // shows the default mode.
    void Open(std::int32_t mode);
    // Shows the table of `mode` (the tabs), from the top.
    void ShowMode(std::int32_t mode);
    // Shows the span at `index` of kSpans of the mode shown, from the top.
    void ShowSpan(std::size_t index);
    void Close();

    std::int32_t mode() const { return mode_; }
    ScoreStore::BoardSpan span() const { return kSpans[span_]; }

  protected:
    void awake() override;

  private:
    void refresh();
    // The mode's title, with where the rows come from once known.
    void showTitle(std::optional<bool> online);

    std::int32_t mode_ = 0;
    std::size_t span_ = 0;
    std::uint64_t request_ = 0;

    static engine::Handle<LeaderboardScreen> instance;
};
