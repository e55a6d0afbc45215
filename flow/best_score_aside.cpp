/*
 * Compares the recorded best of the board's mode with the number last written, and touches the
 * label only when they differ.
 */
#include "flow/best_score_aside.hpp"

#include "board/colored_ball_manager.hpp"
#include "engine/text_label.hpp"
#include "flow/high_score_holder.hpp"
#include "flow/score_text.hpp"

void BestScoreAside::onEnable() {
    // No real best equals -1, so enabling writes the label again, even for 0.
    shown_ = -1;
    refresh();
}

void BestScoreAside::update() {
    refresh();
}

void BestScoreAside::refresh() {
    const ColoredBallManager* board = ColoredBallManager::Registered();
    if (board == nullptr) {
        return;
    }
    const std::vector<std::int32_t>& bests = HighScoreHolder::Instance().HighScores();
    const auto mode = static_cast<std::size_t>(board->Mode());
    // A mode outside the list counts as having no best.
    const std::int32_t best = mode < bests.size() ? bests[mode] : 0;
    if (best == shown_) {
        return;
    }
    shown_ = best;
    if (engine::TextLabel* label = best_.get()) {
        label->setText(best > 0 ? ScoreText::FormatGrouped(best) : "0");
    }
}
