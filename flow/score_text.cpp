/*
 * Fills a menu label with a mode's best score, read afresh from HighScoreHolder on each showing,
 * so a new best appears the next time the label is enabled.
 */
#include "flow/score_text.hpp"
#include "common/modes.hpp"
#include "common/texts.hpp"

#include <cstdlib>

#include "engine/text_label.hpp"
#include "flow/high_score_holder.hpp"

std::string ScoreText::FormatGrouped(std::int32_t value) {
    if (value == 0) {
        return {};
    }
    // Widened so that the magnitude of the lowest 32-bit value fits.
    const std::int64_t wide = value;
    const std::string digits = std::to_string(wide < 0 ? -wide : wide);
    std::string out = wide < 0 ? "-" : "";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 gets one with 6 and
        // 3 left, giving 1,234,567. The i > 0 test keeps 123 from becoming ",123".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += ',';
        }
        out += digits[i];
    }
    return out;
}

void ScoreText::onEnable() {
    Refresh();
}

void ScoreText::Refresh() {
    engine::TextLabel* label = text_score_.get();
    // The mode check also guards the unchecked vector index below.
    if (label == nullptr || modes::find(level) == nullptr) {
        return;
    }
    const std::int32_t best =
        HighScoreHolder::Instance().HighScores()[static_cast<std::size_t>(level)];
    label->setText(std::string(texts::get(TextKey::BestScore)) + "\n" + FormatGrouped(best));
}
