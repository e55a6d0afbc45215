/*
 * Holds the running score and keeps its label in step. Changes made through the methods here all
 * end in UpdateScoreText, which signals followers and then redraws; the header's Score setter
 * signals without redrawing.
 */
#include "flow/score_manager.hpp"

#include "common/instance_messages.hpp"
#include "common/single_instance.hpp"
#include "common/texts.hpp"
#include "core/saturating.hpp"
#include "engine/game_object.hpp"
#include "engine/text_label.hpp"

engine::Handle<ScoreManager> ScoreManager::instance;

ScoreManager& ScoreManager::Instance() {
    return single_instance::requireLive(instance, instance_messages::ScoreManager);
}

void ScoreManager::awake() {
    instance = this;
    scoreText = getComponent<engine::TextLabel>();
}

void ScoreManager::ResetScore() {
    score_ = 0;
    UpdateScoreText();
}

void ScoreManager::SetValue(std::int32_t value) {
    score_ = value;
    UpdateScoreText();
}

void ScoreManager::IncreaseValue(std::int32_t value) {
    score_ = saturatingAdd(score_, value);
    UpdateScoreText();
}

void ScoreManager::DecreaseValue(std::int32_t value) {
    score_ = saturatingSub(score_, value);
    UpdateScoreText();
}

void ScoreManager::UpdateScoreText() {
    // Stands outside the label check, so followers are notified even when no label is live, and
    // also when the value stays the same, as after adding 0.
    changed_.notify();
    if (engine::TextLabel* label = scoreText.get()) {
        label->setText(ScoreLabelText(score_));
    }
}

std::string ScoreManager::ScoreLabelText(std::int32_t score) {
    return texts::format(TextKey::ScoreLabel, score);
}
