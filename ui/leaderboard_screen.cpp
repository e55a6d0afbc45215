/*
 * Shows the ranking of one mode over one span. The choice is kept in mode_ and span_; each change
 * of it goes through refresh, which recolours the tabs and asks the score store for the rows. The
 * answer comes back through a callback that fills the list and completes the title, and a request
 * number shared by the two sides tells whether it is still wanted.
 */
#include "ui/leaderboard_screen.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/modes.hpp"
#include "common/texts.hpp"
#include "engine/image.hpp"
#include "engine/scroll_list.hpp"
#include "engine/text_label.hpp"
#include "services/leaderboard_manager.hpp"
#include "services/ranking_list_controller.hpp"
#include "services/score_store.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/screen_stack_controller.hpp"

engine::Handle<LeaderboardScreen> LeaderboardScreen::instance;

LeaderboardScreen* LeaderboardScreen::Registered() {
    return instance.get();
}

void LeaderboardScreen::awake() {
    instance = this;
}

// When the screen is already on top it is not opened again, but the mode is still changed and its
// rows are fetched anew.
void LeaderboardScreen::Open(std::int32_t mode) {
    if (ScreenStackController::getInstance().getScreenHead() != EnumScreen::LEADERBOARD) {
        CanvasController::Instance().toLeaderboard();
    }
    ShowMode(mode);
}

// Does nothing unless this screen is on top, so a repeated call cannot leave some other screen.
void LeaderboardScreen::Close() {
    if (ScreenStackController::getInstance().getScreenHead() == EnumScreen::LEADERBOARD) {
        CanvasController::Instance().fromLeaderboard();
    }
}

void LeaderboardScreen::ShowMode(std::int32_t mode) {
    mode_ = modes::find(mode) != nullptr ? mode : modes::kDefaultMode;
    refresh();
}

void LeaderboardScreen::ShowSpan(std::size_t index) {
    // An index past the end falls back to the first span, which keeps the lookup in kSpans within
    // bounds.
    span_ = index < kSpans.size() ? index : 0;
    refresh();
}

// No value means the source is not known yet. The source is also left out when the store has no
// online rankings.
void LeaderboardScreen::showTitle(std::optional<bool> online) {
    const modes::ModeInfo* row = modes::find(mode_);
    if (engine::TextLabel* label = modeText_.get(); label != nullptr && row != nullptr) {
        std::string title = texts::get(row->title);
        if (online.has_value() && ScoreStore::Current().OnlineRankings()) {
            // After the mode's title: where the rows come from.
            title += " · ";
            title += texts::get(*online ? TextKey::OnlineRankings : TextKey::OwnRecordsOffline);
        }
        label->setText(title);
    }
}

void LeaderboardScreen::refresh() {
    const auto index = static_cast<std::size_t>(mode_);
    showTitle(std::nullopt);  // until the rows arrive
    // The loop runs over the images, so there must be at least as many labels. Empty slots are
    // skipped, which is what makes the span tabs optional.
    const auto paint = [this](auto& images, auto& labels, std::size_t chosen) {
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (engine::Image* image = images[i].get()) {
                image->setColor(i == chosen ? tabOn : tabOff);
            }
            if (engine::TextLabel* label = labels[i].get()) {
                label->setColor(i == chosen ? tabTextOn : tabTextOff);
            }
        }
    };
    paint(tabImages_, tabLabels_, index);
    paint(spanImages_, spanLabels_, span_);
    // Only the answer to the latest request is shown, so a quick change of tabs never ends on
    // the rows of a mode or span that is no longer chosen; nor does an answer that arrives after
    // the screen is gone.
    const std::uint64_t request = ++request_;
    // If two quick choices make requests 4 and 5, the answer to 4 finds request_ at 5 and is
    // dropped. The number is raised before the call, so an answer given during the call itself
    // still matches.
    ScoreStore::Current().FetchBoard(
        LeaderboardManager::DatabasePath(mode_), kSpans[span_], ScoreStore::kKeptRows,
        [screen = engine::Handle<LeaderboardScreen>(this), request](ScoreStore::Board board) {
            LeaderboardScreen* self = screen.get();
            if (self == nullptr || request != self->request_) {
                return;
            }
            RankingListController* list = self->list_.get();
            if (list == nullptr) {
                return;
            }
            // Stays empty when the fetch failed, and the list is then filled with no rows.
            std::vector<LeaderboardData> rankers;
            if (board.ok) {
                rankers.reserve(board.rows.size());
                for (ScoreEntry& row : board.rows) {
                    rankers.push_back({std::move(row.nickname), row.score});
                }
            }
            self->showTitle(board.online);
            LeaderboardManager::FillList(*list, rankers);
            if (engine::ScrollList* scroller = list->scroller.get()) {
                scroller->setScrollPosition(0.0f);
            }
        });
}
