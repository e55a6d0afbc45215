/*
 * Runs a countdown as a frame task that takes off one second at a time, redraws the label, gives
 * feedback and ends the game once no time is left. The countdown, the pulse and the refill display
 * each have a task handle, stopped before a new task replaces it. A task stopped midway leaves the
 * label as it was on that frame, so the stop methods also restore scale, place and colour.
 * OnStartGame does not set the time: call ResetLimitTime first, or a count still at its initial 0
 * ends the game on the first tick.
 */
#include "flow/limit_manager.hpp"

#include "audio/audio_manager.hpp"
#include "common/game_enums.hpp"
#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "common/texts.hpp"
#include "core/rules.hpp"
#include "core/saturating.hpp"
#include "core/session.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/text_label.hpp"
#include "engine/time.hpp"
#include "flow/flow_links.hpp"
#include "flow/game_over_script.hpp"
#include "flow/game_recorder.hpp"

engine::Handle<LimitManager> LimitManager::instance;

LimitManager& LimitManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::LimitManager);
}

void LimitManager::awake() {
    instance = this;
    time_text_ = getComponent<engine::TextLabel>();
    if (engine::TextLabel* label = time_text_.get()) {
        // Kept so that UpdateScoreText can return to the scene's colour when a refill lifts the
        // count above the warning range.
        normal_color_ = label->color();
    }
}

void LimitManager::ResetLimitTime(bool /*continue_game*/) {
    // A new game and a continue after an advertisement both start from the full start time.
    stopPulse();
    hideBonus();
    remaining_time_ = kStartTime;
    UpdateScoreText();
}

void LimitManager::ShowLimitTime() {
    if (engine::TextLabel* label = time_text_.get()) {
        label->gameObject()->setActive(true);
    }
}

void LimitManager::HideLimitTime() {
    if (engine::TextLabel* label = time_text_.get()) {
        setWarning(false);
        // The manager shares the label's object, so this also ends the countdown.
        label->gameObject()->setActive(false);
    }
}

void LimitManager::SetValue(std::int32_t value) {
    // Taken as given: the cap of 60 applies only to refills through IncreaseValue.
    remaining_time_ = value;
    UpdateScoreText();
}

void LimitManager::IncreaseValue(std::int32_t value) {
    const std::int32_t before = remaining_time_;
    remaining_time_ = core::refilledTime(remaining_time_, value);
    UpdateScoreText();
    // Only what the cap let through is shown: adding 2 at 59 gives 60 and shows 1, and adding 2 at
    // 60 shows nothing.
    if (remaining_time_ > before) {
        showBonus(remaining_time_ - before);
    }
}

std::string LimitManager::BonusText(std::int32_t seconds) {
    return texts::format(TextKey::TimeBonus, seconds);
}

void LimitManager::showBonus(std::int32_t seconds) {
    engine::TextLabel* label = bonus_text_.get();
    engine::LayoutRect* rect = label != nullptr ? label->gameObject()->rect() : nullptr;
    if (rect == nullptr || !gameObject()->activeInHierarchy()) {
        return;
    }
    // Read once, before the first animation touches the label. A refill can arrive while an
    // earlier one is still rising and fading; reading again then would take the shifted place and
    // faded colour as the resting ones.
    if (!bonusTaken_) {
        bonusRest_ = rect->anchoredPosition();
        bonusColor_ = label->color();
        bonusTaken_ = true;
    }
    bonus_.stop();
    label->setText(BonusText(seconds));
    label->gameObject()->setActive(true);
    bonus_ = startTask(BonusTask(label, bonusRest_, rect->height() * 0.5f, bonusColor_));
    // The countdown pulses as it does for a warning tick, so the eye goes to it.
    if (engine::TextLabel* time = time_text_.get()) {
        pulse_.stop();
        pulse_ = startTask(PulseTask(time->gameObject()->rect()));
    }
}

// Stopping the task skips the clean-up at its end, so the label is switched off and put back here.
// Before the first refill nothing has been moved and no resting values are known, so the label is
// left alone.
void LimitManager::hideBonus() {
    bonus_.stop();
    engine::TextLabel* label = bonus_text_.get();
    if (label == nullptr || !bonusTaken_) {
        return;
    }
    label->gameObject()->setActive(false);
    label->setColor(bonusColor_);
    if (engine::LayoutRect* rect = label->gameObject()->rect()) {
        rect->setAnchoredPosition(bonusRest_);
    }
}

engine::Task LimitManager::BonusTask(engine::Handle<engine::TextLabel> label, engine::Vec2 from,
                                     float rise, engine::Color color) {
    for (int frame = 0; frame <= kBonusFrames; ++frame) {
        // Looked up again on every frame, because the label may be gone after a wait.
        engine::TextLabel* l = label.get();
        engine::LayoutRect* rect = l != nullptr ? l->gameObject()->rect() : nullptr;
        if (rect == nullptr) {
            co_return;
        }
        // Runs from 0 to 1 over the second half. Up to frame 15 it is 0; at frame 20 it is 5/15,
        // so the label has risen a third of the way and keeps two thirds of its alpha; at frame 30
        // it is fully risen and transparent.
        const float later = frame > kBonusHoldFrames
                                ? static_cast<float>(frame - kBonusHoldFrames) /
                                      static_cast<float>(kBonusFrames - kBonusHoldFrames)
                                : 0.0f;
        rect->setAnchoredPosition({from.x, from.y + rise * later});
        engine::Color c = color;
        c.a *= 1.0f - later;
        l->setColor(c);
        co_await engine::nextFrame();
    }
    if (engine::TextLabel* l = label.get()) {
        l->gameObject()->setActive(false);
        l->setColor(color);
        if (engine::LayoutRect* rect = l->gameObject()->rect()) {
            rect->setAnchoredPosition(from);
        }
    }
}

void LimitManager::DecreaseValue(std::int32_t value) {
    // May go below 0 and does not end the game by itself; CheckGameOver treats negative counts
    // like 0.
    remaining_time_ = saturatingSub(remaining_time_, value);
    UpdateScoreText();
}

void LimitManager::UpdateScoreText() {
    if (engine::TextLabel* label = time_text_.get()) {
        label->setText(TimeLabelText(remaining_time_));
        const engine::Color color = IsWarning(remaining_time_) ? warning_color_ : normal_color_;
        if (!(label->color() == color)) {
            label->setColor(color);
        }
    }
}

std::string LimitManager::TimeLabelText(std::int32_t seconds) {
    return texts::format(TextKey::TimeLabel, seconds);
}

void LimitManager::OnStartGame() {
    // Without this a second start would leave two tasks, each taking off a second.
    StopCountdown();
    countdown_ = startTask(PlayDecreseTime());
}

void LimitManager::StopCountdown() {
    countdown_.stop();
    stopPulse();
    hideBonus();
}

void LimitManager::stopPulse() {
    pulse_.stop();
    if (engine::TextLabel* label = time_text_.get()) {
        if (engine::LayoutRect* rect = label->gameObject()->rect()) {
            // A pulse cut short would otherwise leave the label enlarged.
            rect->setLocalScale({1.0f, 1.0f});
        }
    }
}

void LimitManager::tickFeedback() {
    // The tick that reaches 0 gives no pulse or sound, since the game over check follows it.
    if (remaining_time_ <= 0 || !IsWarning(remaining_time_)) {
        return;
    }
    if (engine::TextLabel* label = time_text_.get()) {
        pulse_.stop();
        pulse_ = startTask(PulseTask(label->gameObject()->rect()));
    }
    // A missing audio manager must not end the countdown.
    AudioManager* audio = AudioManager::Registered();
    if (remaining_time_ <= kTickingTime && audio != nullptr) {
        audio->PlayFeedbackSound(FeedbackSound::tick);
    }
}

engine::Task LimitManager::PulseTask(engine::Handle<engine::LayoutRect> label) {
    for (int step = 0; step <= kPulseFrames; ++step) {
        if (engine::LayoutRect* rect = label.get()) {
            // Step 0 gives 0.3 (scale 1.3), step 4 gives 0.15 and step 8 gives 0, so the last step
            // restores normal size without waiting another frame.
            const float growth =
                kPulseGrowth * static_cast<float>(kPulseFrames - step) / kPulseFrames;
            rect->setLocalScale({1.0f + growth, 1.0f + growth});
        }
        if (step < kPulseFrames) {
            co_await engine::nextFrame();
        }
    }
}

bool LimitManager::IsCounting() const {
    return countdown_.running();
}

void LimitManager::CheckGameOver() {
    if (remaining_time_ > 0) {
        return;
    }
    setWarning(false);
    GameOverScript::Instance().gameOver();
    // The countdown loop has no exit of its own, so it must be stopped here. The pulse is reset
    // afterwards because tickFeedback may have left one enlarged.
    stopAllTasks();
    stopPulse();
}

void LimitManager::setWarning(bool on) {
    if (engine::ParticleEffect* effect = limit_particle_.get()) {
        engine::GameObject* object = effect->gameObject();
        // Called on every tick, so the object is switched only when its state really changes.
        if (object->activeSelf() != on) {
            object->setActive(on);
        }
    }
}

engine::Task LimitManager::PlayDecreseTime() {
    for (;;) {
        // The pause screen and open dialogs hold the count; they are looked at only when a wait
        // is chosen, so a pause that begins during a one-second wait still ends with its tick.
        const FlowLinks& links = flowLinks();
        GameRecorder& recorder = GameRecorder::Instance();
        if (links.screenStack().getScreenHead() == EnumScreen::GAME_PAUSE || links.dialogOpen()) {
            recorder.countdownHeld(true);
            co_await engine::nextFrame();
            continue;
        }
        recorder.countdownHeld(false);
        const std::int64_t began = engine::Time::frameCount();
        co_await engine::waitSeconds(1.0);
        // A wait is lengthened by the frames an advertisement card held the game.
        const std::int64_t held = engine::Time::frameCount() - began - core::kTickFrames;
        // Only frames beyond kTickFrames are recorded: a wait three frames longer passes 3, and
        // one that is on time or shorter passes 0.
        recorder.tick(held > 0 ? static_cast<std::uint32_t>(held) : 0u);

        // The warning follows the count as it was before this tick.
        setWarning(remaining_time_ < kWarningTime);
        // On the tick from 15 to 14 the effect is still off; it comes on with the tick from 14 to
        // 13, though the label is already in the warning colour at 15. Feedback and the game over
        // check come after the subtraction because both judge the new count.
        DecreaseValue(1);
        tickFeedback();
        CheckGameOver();
    }
}
