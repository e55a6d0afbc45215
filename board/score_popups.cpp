#include "board/score_popups.hpp"

#include <array>
#include <charconv>
#include <string>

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
    for (const engine::Handle<engine::TextLabel>& label : labels_) {
        if (engine::TextLabel* l = label.get()) {
            l->gameObject()->setActive(false);
        }
    }
}

float ScorePopups::popScale(int frame) {
    constexpr std::array<float, 5> kPop = {0.7f, 0.95f, 1.12f, 1.05f, 1.0f};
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
    tasks_[slot].stop();
    label->setText(PointsText(points));
    label->gameObject()->setActive(true);
    tasks_[slot] = startTask(RiseTask(label, worldCentre, colors_[slot]));
}

engine::Task ScorePopups::RiseTask(engine::Handle<engine::TextLabel> label, engine::Vec2 from,
                                   engine::Color color) {
    for (int frame = 0; frame <= kFrames; ++frame) {
        engine::TextLabel* l = label.get();
        engine::LayoutRect* rect = l != nullptr ? l->gameObject()->rect() : nullptr;
        if (rect == nullptr) {
            co_return;
        }
        const float t = static_cast<float>(frame) / kFrames;
        const float eased = 1.0f - (1.0f - t) * (1.0f - t);
        rect->setWorldPosition({from.x, from.y + kRise * eased});
        const float s = popScale(frame);
        rect->setLocalScale({s, s});
        engine::Color c = color;
        if (frame > kHoldFrames) {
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
