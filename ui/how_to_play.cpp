/*
 * Switches the pages of the how-to-play panel and opens that panel on a first start. ShowPage sets
 * pages, dots and buttons from one page number, so they cannot disagree. FirstStartGuide checks
 * the stored flag, then looks once a frame for the menu and opens the panel through
 * CanvasController.
 */
#include "ui/how_to_play.hpp"

#include <algorithm>

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "persistence/guarded_prefs.hpp"
#include "ui/canvas_controller.hpp"
#include "ui/screen_stack_controller.hpp"

void HowToPlay::ShowPage(int page) {
    // With no pages this is 0 and not -1, since std::clamp needs a lower bound no greater than the
    // upper. With four pages, asking for page 4 stays on 3.
    const int last = std::max(0, static_cast<int>(pages_.size()) - 1);
    page_ = std::clamp(page, 0, last);
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (engine::GameObject* p = pages_[i].get()) {
            p->setActive(static_cast<int>(i) == page_);
        }
    }
    for (std::size_t i = 0; i < dots_.size(); ++i) {
        if (engine::Image* dot = dots_[i].get()) {
            dot->setColor(static_cast<int>(i) == page_ ? dotOn_ : dotOff_);
        }
    }
    if (engine::GameObject* b = previous_.get()) {
        b->setActive(page_ > 0);
    }
    if (engine::GameObject* b = next_.get()) {
        b->setActive(page_ < last);
    }
}

namespace {

// The start-up fade has ended on the menu: nothing on the screen stack and the root canvas
// takes taps again.
bool menuIsUp() {
    if (ScreenStackController::getInstance().getScreenHead() != EnumScreen::NONE) {
        return false;
    }
    const CanvasController& panels = CanvasController::Instance();
    const auto* hits = panels.getComponent<engine::PointerHitTester>();
    const engine::LayoutRect* menu = panels.mainmenu_.get();
    return hits != nullptr && hits->enabled() && menu != nullptr &&
           menu->gameObject()->activeInHierarchy();
}

}  // namespace

void FirstStartGuide::start() {
    if (GuardedPrefs::GetInt(kShownKey, 0) != 0) {
        return;
    }
    startTask(WaitForMenu(this));
}

engine::Task FirstStartGuide::WaitForMenu(engine::Handle<FirstStartGuide> guide) {
    for (int frame = 0; frame < kMaxWaitFrames; ++frame) {
        co_await engine::nextFrame();
        // The guide may be destroyed while the task waits.
        if (!guide) {
            co_return;
        }
        if (menuIsUp()) {
            CanvasController::Instance().toHowToPlay();
            // Stored only after the panel was opened, so a wait that runs out leaves the guide to
            // try again at the next start.
            GuardedPrefs::SetInt(kShownKey, 1);
            GuardedPrefs::Save();
            co_return;
        }
    }
}
