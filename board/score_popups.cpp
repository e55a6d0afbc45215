/*
 * Shows the points of a removal on a reused label, with one task per label to animate it. Show
 * takes the next slot, stops the task still held there, fits the start position to the board and
 * hands the label to RiseTask, which sets position, scale and colour frame by frame and hides the
 * label at the end. One slot index addresses labels_, tasks_ and colors_ alike, so the three must
 * stay the same length.
 */
#include "board/score_popups.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "board/field_manager.hpp"
#include "board/middle_panel_manager.hpp"
#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/text_label.hpp"

engine::Handle<ScorePopups> ScorePopups::instance;

void ScorePopups::awake() {
    instance = this;
}

void ScorePopups::onDisable() {
    for (engine::TaskHandle& task : tasks_) {
        task.stop();
    }
    // A task stopped midway does not reach its own ending, so the labels are hidden here. One may
    // keep a faded colour until frame 0 of its next rise sets it again.
    for (const engine::Handle<engine::TextLabel>& label : labels_) {
        if (engine::TextLabel* l = label.get()) {
            l->gameObject()->setActive(false);
        }
    }
}

float ScorePopups::popScale(int frame) {
    // No entry may exceed kPeakPop, because Show reserves board space for a label of that scale.
    constexpr std::array<float, 5> kPop = {0.7f, 0.95f, kPeakPop, 1.05f, 1.0f};
    return frame >= 0 && frame < static_cast<int>(kPop.size())
               ? kPop[static_cast<std::size_t>(frame)]
               : 1.0f;
}

std::string ScorePopups::PointsText(std::int32_t points) {
    // Written into a buffer and made into a string once.
    std::array<char, 16> text{'+'};
    const std::to_chars_result end =
        std::to_chars(text.data() + 1, text.data() + text.size(), points);
    return std::string(text.data(), end.ptr);
}

void ScorePopups::Show(std::int32_t points, engine::Vec2 worldCentre) {
    if (labels_.empty() || !gameObject()->activeInHierarchy()) {
        return;
    }
    // Resting colours are read before the first rise: a label caught in mid-fade would give a
    // reduced alpha.
    if (tasks_.size() != labels_.size()) {
        tasks_.resize(labels_.size());
        colors_.clear();
        for (const engine::Handle<engine::TextLabel>& label : labels_) {
            colors_.push_back(label ? label->color() : engine::Color::white());
        }
    }
    const std::size_t slot = next_;
    next_ = (next_ + 1) % labels_.size();
    engine::TextLabel* label = labels_[slot].get();
    if (label == nullptr) {
        return;
    }
    // A slot reused early may still be rising, and two tasks would then move the same label.
    tasks_[slot].stop();
    label->setText(PointsText(points));
    label->gameObject()->setActive(true);
    const float rise = kRise * FieldManager::Instance().BoardScale();
    engine::Vec2 from = worldCentre;
    const engine::LayoutRect* rect = label->gameObject()->rect();
    const MiddlePanelManager* panel = MiddlePanelManager::Registered();
    if (rect != nullptr && panel != nullptr && panel->PanelRect() != nullptr) {
        const engine::Rect r = panel->PanelRect()->worldRect();
        const engine::Vec2 board = panel->RectSize();
        from =
            startOnBoard(worldCentre, rect->size() * kPeakPop, rise, {r.x, r.y, board.x, board.y});
    }
    tasks_[slot] = startTask(RiseTask(label, from, rise, colors_[slot]));
}

engine::Vec2 ScorePopups::startOnBoard(engine::Vec2 from, engine::Vec2 size, float rise,
                                       engine::Rect board) {
    const auto within = [](float v, float low, float high) {
        // std::clamp needs low <= high; a reversed range means the popup does not fit, and the
        // midpoint centres it.
        return low <= high ? std::clamp(v, low, high) : (low + high) * 0.5f;
    };
    const float x = within(from.x, board.x + size.x * 0.5f, board.x + board.w - size.x * 0.5f);
    // The rise is taken off the top limit: on a board from 0 to 1000, a label 100 high rising 120
    // starts at 830 at most.
    const float y =
        within(from.y, board.y + size.y * 0.5f, board.y + board.h - size.y * 0.5f - rise);
    return {x, y};
}

engine::Task ScorePopups::RiseTask(engine::Handle<engine::TextLabel> label, engine::Vec2 from,
                                   float rise, engine::Color color) {
    for (int frame = 0; frame <= kFrames; ++frame) {
        // Looked up again each frame, since the label may be destroyed while the task waits.
        engine::TextLabel* l = label.get();
        engine::LayoutRect* rect = l != nullptr ? l->gameObject()->rect() : nullptr;
        if (rect == nullptr) {
            co_return;
        }
        const float t = static_cast<float>(frame) / kFrames;
        // Fast at first, then slowing: frame 12 of 24 has already covered 0.75 of the rise.
        const float eased = 1.0f - (1.0f - t) * (1.0f - t);
        rect->setWorldPosition({from.x, from.y + rise * eased});
        const float s = popScale(frame);
        rect->setLocalScale({s, s});
        engine::Color c = color;
        if (frame > kHoldFrames) {
            // Frame 17 gives 1 - 7/14, half the resting alpha; frame 24 gives 0.
            c.a *= 1.0f - static_cast<float>(frame - kHoldFrames) / (kFrames - kHoldFrames);
        }
        l->setColor(c);
        co_await engine::nextFrame();
    }
    if (engine::TextLabel* l = label.get()) {
        l->gameObject()->setActive(false);
        l->setColor(color);
    }
}
