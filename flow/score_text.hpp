#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/handle.hpp"

namespace engine {
class TextLabel;
}

// A best-score label of the menu: each time it is shown it reads "최고 점수" and, on the second
// line, the best score of its mode with digits grouped by three ("1,000"; nothing for 0).
class ScoreText : public engine::Component {
  public:
    // Set in the scene.
    engine::Handle<engine::TextLabel> text_score_;
    std::int32_t level = 0;  // the GameMode whose best score is shown

    // The number in the "#,#" pattern: groups of three digits joined by ",", empty for 0.
    static std::string FormatGrouped(std::int32_t value);
    // Fills the label (as each showing does), in the language in use.
    void Refresh();

  protected:
    void onEnable() override;
};
