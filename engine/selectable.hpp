#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/image.hpp"
#include "engine/math.hpp"

namespace engine {

// An ordered list of listeners. Each listener is called in a guard: an exception is logged as an
// error and the remaining listeners still run. Listeners may add or remove listeners while
// called; the change applies from the next invocation.
template <class... Args>
class Listeners {
  public:
    using Fn = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id add(Fn fn) {
        entries_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void remove(Id id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    void invoke(Args... args) const;

  private:
    struct Entry {
        Id id;
        Fn fn;
    };
    std::vector<Entry> entries_;
    Id nextId_ = 0;
};

namespace detail {
void logListenerFailure(const char* what);
}

template <class... Args>
void Listeners<Args...>::invoke(Args... args) const {
    const std::vector<Entry> snapshot = entries_;
    for (const Entry& e : snapshot) {
        try {
            e.fn(args...);
        } catch (const std::exception& ex) {
            detail::logListenerFailure(ex.what());
        } catch (...) {
            detail::logListenerFailure("unknown exception");
        }
    }
}

// Something a tap can reach: a button or a toggle. Its tap area is its object's layout rectangle.
class Selectable : public Component {
  public:
    Selectable() : Component(Kind::Selectable) {}

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable);

    // The image that shows this widget (drawn with disabledTint while not interactable).
    Image* targetImage() const { return targetImage_.get(); }
    void setTargetImage(Image* image) { targetImage_ = Handle<Image>(image); }
    Color disabledTint() const { return disabledTint_; }
    void setDisabledTint(Color tint) { disabledTint_ = tint; }

    // Held down: a press landed on it and the pointer is still over it. Drawn with pressedTint
    // on the target image and its subtree a little smaller (pressedScale, about its centre).
    // Set by the frame loop; switching the widget off clears it.
    bool pressed() const { return pressed_; }
    void setPressed(bool pressed);
    // A press that landed on it is still held (wherever the pointer is now). Switching the
    // widget off ends it, so its release fires nothing.
    bool held() const { return held_; }
    void setHeld(bool held) {
        held_ = held;
        setPressed(held);
    }
    // The mouse rests over it (never a finger): drawn with a hover look on the target image
    // (a little darker, a see-through one shown stronger). Set by the frame loop at the end of
    // each frame; widgets that say no (hoverable off) never get it.
    bool hovered() const { return hovered_; }
    void setHovered(bool hovered);
    bool hoverable() const { return hoverable_; }
    void setHoverable(bool hoverable) { hoverable_ = hoverable; }
    Color pressedTint() const { return pressedTint_; }
    void setPressedTint(Color tint) { pressedTint_ = tint; }
    float pressedScale() const { return pressedScale_; }
    void setPressedScale(float scale) { pressedScale_ = scale; }

    // Called by the frame loop for a tap that reached this widget.
    virtual void tap() = 0;

  protected:
    void onDisable() override {
        setHeld(false);
        setHovered(false);
    }

  private:
    bool interactable_ = true;
    bool pressed_ = false;
    bool held_ = false;
    bool hovered_ = false;
    bool hoverable_ = true;
    Handle<Image> targetImage_;
    Color disabledTint_{0.78f, 0.78f, 0.78f, 0.5f};
    Color pressedTint_{0.8f, 0.8f, 0.8f, 1.0f};
    float pressedScale_ = 0.95f;
};

}  // namespace engine
