#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

namespace engine {
class TextLabel;
}

// The score of the game in progress and the game screen's label that shows it ("Score: 120").
// Lives on the label's object; registers itself in its creation step and takes the object's first
// text label then. Additions saturate at the limits of a 32-bit score instead of overflowing.
class ScoreManager : public engine::Component {
  public:
    // The registered score keeper; UnassignedInstanceError when none is live.
    static ScoreManager& Instance();
    // The registered score keeper, or nullptr.
    static ScoreManager* Registered() { return instance.get(); }

    // Reads or sets the score without touching the label.
    std::int32_t Score() const { return score_; }
    void Score(std::int32_t value) {
        score_ = value;
        changed_.notify();
    }
    // Notified whenever the score is set or changed (for frame tasks that follow it).
    engine::TaskSignal& changed() { return changed_; }

    void ResetScore();
    void SetValue(std::int32_t value);
    void IncreaseValue(std::int32_t value);
    void DecreaseValue(std::int32_t value);
    void UpdateScoreText();

    // "Score: " followed by the decimal number.
    static std::string ScoreLabelText(std::int32_t score);

  protected:
    void awake() override;

  private:
    std::int32_t score_ = 0;
    engine::TaskSignal changed_;
    engine::Handle<engine::TextLabel> scoreText;

    static engine::Handle<ScoreManager> instance;
};
