#pragma once

#include <cstdint>
#include <string>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/task.hpp"

namespace engine {
class ParticleEffect;
class TextLabel;
}  // namespace engine

// The Time mode countdown and its label ("Time : 30"). Lives on the label's object, so hiding
// the label (switching its object off) also ends the countdown. It ticks once a second, holds
// while the pause screen is on top or a dialog is open, switches the warning effect on below 15
// seconds and ends the game at 0. There is at most one countdown: starting one ends the one
// running, and StopCountdown ends it whenever a game ends or the game screen is left.
class LimitManager : public engine::Component {
  public:
    static constexpr std::int32_t kStartTime = 30;
    static constexpr std::int32_t kMaxTime = 60;
    static constexpr std::int32_t kWarningTime = 15;

    // The registered time keeper; UnassignedInstanceError when none is live.
    static LimitManager& Instance();
    // The registered time keeper, or nullptr when none is live (never raises).
    static LimitManager* Registered() { return instance.get(); }

    // Set in the scene; may stay unset.
    engine::Handle<engine::ParticleEffect> limit_particle_;  // the low-time warning

    // Reads or sets the seconds left without touching the label.
    std::int32_t RemainingTime() const { return remaining_time_; }
    void RemainingTime(std::int32_t value) { remaining_time_ = value; }

    // 30 seconds, for a new game (false) and for a continue after an advertisement (true).
    void ResetLimitTime(bool continue_game);
    void ShowLimitTime();
    void HideLimitTime();
    void SetValue(std::int32_t value);
    // Adds a bonus, saturating, and caps the result at 60.
    void IncreaseValue(std::int32_t value);
    void DecreaseValue(std::int32_t value);
    void UpdateScoreText();
    // Starts the countdown, ending one that is still running.
    void OnStartGame();
    // Ends the game when no time is left.
    void CheckGameOver();
    // Ends the running countdown, if any.
    void StopCountdown();
    bool IsCounting() const;

    // The countdown frame task.
    engine::Task PlayDecreseTime();

    // "Time : " followed by the decimal number.
    static std::string TimeLabelText(std::int32_t seconds);

  protected:
    void awake() override;

  private:
    void setWarning(bool on);

    std::int32_t remaining_time_ = 0;
    engine::Handle<engine::TextLabel> time_text_;
    engine::TaskHandle countdown_;

    static engine::Handle<LimitManager> instance;
};
