/*
 * Fills one ranking row from its stored data and marks it when it belongs to the signed-in player.
 * SetData keeps a copy, so RefreshCellView can redraw later without the controller; labels or a
 * background that are not set are skipped.
 */
#include "services/ranking_cell_view.hpp"

#include "engine/image.hpp"
#include "engine/text_label.hpp"
#include "services/google_play_game_services.hpp"
#include "services/nickname.hpp"

void RankingCellView::SetData(const RankingMemberData& data) {
    data_ = data;
    RefreshCellView();
}

void RankingCellView::RefreshCellView() {
    if (engine::TextLabel* label = text_rank_.get()) {
        label->setText(std::to_string(data_.rank_));
    }
    if (engine::TextLabel* label = text_nickname_.get()) {
        label->setText(nicknameCharacters > 0 ? ShortNickname(data_.nickname_, nicknameCharacters)
                                              : data_.nickname_);
    }
    if (engine::TextLabel* label = text_value_.get()) {
        label->setText(std::to_string(data_.score_));
    }
    const GooglePlayGameServices* services = GooglePlayGameServices::Registered();
    // Ownership is decided by nickname alone, so rows with the same nickname are all marked. An
    // empty nickname never counts as a match.
    own_ = services != nullptr && !data_.nickname_.empty() &&
           services->GetNickName() == data_.nickname_;
    if (engine::Image* image = background_.get()) {
        image->setColor(own_ ? ownTint : plainTint);
    }
    if (engine::TextLabel* label = text_nickname_.get()) {
        label->setColor(own_ ? ownText : plainText);
    }
}
