#include "ui/leaderboard_screen.hpp"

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

void LeaderboardScreen::Open(std::int32_t mode) {
    if (ScreenStackController::getInstance().getScreenHead() != EnumScreen::LEADERBOARD) {
        CanvasController::Instance().toLeaderboard();
    }
    ShowMode(mode);
}

void LeaderboardScreen::Close() {
    if (ScreenStackController::getInstance().getScreenHead() == EnumScreen::LEADERBOARD) {
        CanvasController::Instance().fromLeaderboard();
    }
}

void LeaderboardScreen::ShowMode(std::int32_t mode) {
    mode_ = modes::find(mode) != nullptr ? mode : modes::kDefaultMode;
    const auto index = static_cast<std::size_t>(mode_);
    const modes::ModeInfo* row = modes::find(mode_);
    if (engine::TextLabel* label = modeText_.get(); label != nullptr && row != nullptr) {
        label->setText(texts::get(row->title));
    }
    for (std::size_t i = 0; i < tabImages_.size(); ++i) {
        if (engine::Image* image = tabImages_[i].get()) {
            image->setColor(i == index ? tabOn : tabOff);
        }
        if (engine::TextLabel* label = tabLabels_[i].get()) {
            label->setColor(i == index ? tabTextOn : tabTextOff);
        }
    }
    // Only the answer to the latest request is shown, so a quick change of tabs never ends on
    // the rows of a mode that is no longer chosen.
    const std::uint64_t request = ++request_;
    ScoreStore::Current().Fetch(LeaderboardManager::DatabasePath(mode_), ScoreStore::kKeptRows,
                                [screen = engine::Handle<LeaderboardScreen>(this), request](
                                    bool ok, std::vector<ScoreEntry> rows) {
                                    LeaderboardScreen* self = screen.get();
                                    if (self == nullptr || request != self->request_) {
                                        return;
                                    }
                                    RankingListController* list = self->list_.get();
                                    if (list == nullptr) {
                                        return;
                                    }
                                    std::vector<LeaderboardData> rankers;
                                    if (ok) {
                                        rankers.reserve(rows.size());
                                        for (ScoreEntry& row : rows) {
                                            rankers.push_back({std::move(row.nickname), row.score});
                                        }
                                    }
                                    LeaderboardManager::FillList(*list, rankers);
                                    if (engine::ScrollList* scroller = list->scroller.get()) {
                                        scroller->setScrollPosition(0.0f);
                                    }
                                });
}
