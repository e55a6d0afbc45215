#pragma once

#include <cstdint>
#include <string>

#include "core/rules.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/task.hpp"

namespace engine {
class LayoutRect;
class ParticleEffect;
class TextLabel;
}  // namespace engine

// The Time mode countdown and its label ("Time : 30"). Lives on the label's object, so hiding
// the label (switching its object off) also ends the countdown. It ticks once a second, holds
// while the pause screen is on top or a dialog is open, switches the warning effect on below 15
// seconds and ends the game at 0. From 15 seconds down the label is drawn in the warning colour
// and pulses at every tick; each of the last five seconds ticks audibly. There is at most one
// countdown: starting one ends the one running, and StopCountdown ends it whenever a game ends or
// the game screen is left.
class LimitManager : public engine::Component {
  public:
    static constexpr std::int32_t kStartTime = core::kStartSeconds;
    static constexpr std::int32_t kMaxTime = core::kMostSeconds;
    static constexpr std::int32_t kWarningTime = 15;
    // The last seconds that tick audibly.
    static constexpr std::int32_t kTickingTime = 5;
    // The pulse of a warning tick: the label grows by this much at once, then shrinks back in
    // this many frames.
    static constexpr float kPulseGrowth = 0.3f;
    static constexpr int kPulseFrames = 8;
    // A refill shows its seconds ("+2초") under the countdown for this many frames, opaque for
    // the first kBonusHoldFrames, rising and fading after, and pulses the countdown.
    static constexpr int kBonusFrames = 30;
    static constexpr int kBonusHoldFrames = 15;

    // The registered time keeper; UnassignedInstanceError when none is live.
    static LimitManager& Instance();
    // The registered time keeper, or nullptr when none is live (never raises).
    static LimitManager* Registered() { return instance.get(); }

    // Set in the scene; may stay unset.
    engine::Handle<engine::ParticleEffect> limit_particle_;   // the low-time warning
    engine::Color warning_color_{0.93f, 0.22f, 0.25f, 1.0f};  // the label from 15 seconds down
    engine::Handle<engine::TextLabel> bonus_text_;  // the seconds of a refill, off between them

    // Reads or sets the seconds left without touching the label.
    std::int32_t RemainingTime() const { return remaining_time_; }
    void RemainingTime(std::int32_t value) { remaining_time_ = value; }

    // 30 seconds, for a new game (false) and for a continue after an advertisement (true).
    void ResetLimitTime(bool continue_game);
    void ShowLimitTime();
    void HideLimitTime();
    void SetValue(std::int32_t value);
    // Adds a bonus, saturating, and caps the result at 60; seconds really added are shown.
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
    // Spelled as callers and stored data expect: kept letter for letter, must not be corrected.
    engine::Task PlayDecreseTime();
    // One warning pulse of the label.
    static engine::Task PulseTask(engine::Handle<engine::LayoutRect> label);
    // Whether `seconds` left are shown in the warning colour.
    static bool IsWarning(std::int32_t seconds) { return seconds <= kWarningTime; }

    // "Time : " followed by the decimal number.
    static std::string TimeLabelText(std::int32_t seconds);
    // "+2초" for two seconds added.
    static std::string BonusText(std::int32_t seconds);
    // The rise and fade of the refill's seconds from `from` (anchored position) up by `rise`.
    static engine::Task BonusTask(engine::Handle<engine::TextLabel> label, engine::Vec2 from,
                                  float rise, engine::Color color);

  protected:
    void awake() override;

  private:
    void setWarning(bool on);
    // The feedback of one tick: the pulse from 15 seconds down, the sound for the last five.
    void tickFeedback();
    void stopPulse();
    void showBonus(std::int32_t seconds);
    void hideBonus();

    std::int32_t remaining_time_ = 0;
    engine::Handle<engine::TextLabel> time_text_;
    engine::TaskHandle countdown_;
    engine::TaskHandle pulse_;
    engine::TaskHandle bonus_;
    engine::Vec2 bonusRest_{};
    engine::Color bonusColor_ = engine::Color::white();
    bool bonusTaken_ = false;  // bonusRest_ and bonusColor_ read from the label
    engine::Color normal_color_ = engine::Color::white();

    static engine::Handle<LimitManager> instance;
};
