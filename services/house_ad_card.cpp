/*
 * Shows one card at a time and holds the game underneath while it is up. Show fills in a promo,
 * covers the game and starts Run, which counts elapsed_ up second by second and refreshes the
 * countdown. The card ends in Run when its time is up, or in Close; both go through finish, which
 * gives the game back before it tells the owner.
 */
#include "services/house_ad_card.hpp"

#include <string>
#include <utility>

#include "common/texts.hpp"
#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/image.hpp"
#include "engine/input.hpp"
#include "engine/runtime.hpp"
#include "engine/text_label.hpp"

engine::Handle<HouseAdCard> HouseAdCard::Instance;

namespace {

template <class T>
void setShown(const engine::Handle<T>& widget, bool shown) {
    if (T* w = widget.get()) {
        w->gameObject()->setActive(shown);
    }
}

void setText(const engine::Handle<engine::TextLabel>& label, const std::string& text) {
    if (engine::TextLabel* l = label.get(); l != nullptr && l->text() != text) {
        l->setText(text);
    }
}

}  // namespace

int HouseAdCard::RunSeconds(Kind kind) {
    return kind == Kind::Interstitial ? 0 : 5;
}

int HouseAdCard::CloseAfterSeconds(Kind kind) {
    return kind == Kind::Rewarded ? 0 : 2;
}

void HouseAdCard::awake() {
    Instance = this;
}

void HouseAdCard::update() {
    if (showing_ && engine::Input::keyDown(engine::Key::Escape)) {
        Close();
    }
}

bool HouseAdCard::Show(Kind kind, Closed closed) {
    engine::Runtime* runtime = engine::Runtime::current();
    // On false the callback is neither kept nor called, so the caller must deal with the refusal
    // itself.
    if (showing_ || runtime == nullptr || !engine::Handle<HouseAdCard>(this).live()) {
        return false;
    }
    kind_ = kind;
    closed_ = std::move(closed);
    showing_ = true;
    elapsed_ = 0;
    if (!promos_.empty()) {
        // The counter keeps growing and the remainder wraps it: with 3 promos the fourth card
        // takes 3 % 3 = 0, the first again. An empty list must not get here, as the remainder
        // would divide by zero.
        const Promo& promo = promos_[next_promo_++ % promos_.size()];
        setText(title_, texts::get(promo.title));
        setText(text_, texts::get(promo.text));
        if (engine::Image* picture = picture_.get(); picture != nullptr && promo.picture) {
            picture->setPicture(promo.picture);
        }
    }
    refresh();
    gameObject()->setActive(true);
    if (engine::Canvas* covered = covers_.get()) {
        covered->setEnabled(false);
    }
    runtime->holdGameExcept(*gameObject());
    startTask(Run(this));
    return true;
}

void HouseAdCard::Close() {
    if (!Closable()) {
        return;
    }
    const int run = RunSeconds(kind_);
    // A rewarded card closed at 3 s reports false (3 < 5); an interstitial has a run of 0 and so
    // reports false however long it stayed.
    finish(run > 0 && elapsed_ >= run);
}

engine::Task HouseAdCard::Run(engine::Handle<HouseAdCard> card) {
    while (card && card->showing_) {
        const int run = RunSeconds(card->kind_);
        if (run > 0 && card->elapsed_ >= run) {
            card->finish(true);
            co_return;
        }
        co_await engine::waitSeconds(1.0);
        if (!card) {
            co_return;
        }
        ++card->elapsed_;
        card->refresh();
    }
}

void HouseAdCard::refresh() {
    const int run = RunSeconds(kind_);
    const int closeAfter = CloseAfterSeconds(kind_);
    std::string countdown;
    if (kind_ == Kind::Rewarded) {
        countdown = texts::format(TextKey::AdRewardIn, run - elapsed_);
    } else if (elapsed_ < closeAfter) {
        // A video card counts 2, 1 to its close button, then 3, 2, 1 to its end.
        countdown = texts::format(TextKey::AdCloseIn, closeAfter - elapsed_);
    } else if (run > 0) {
        countdown = texts::format(TextKey::AdEndsIn, run - elapsed_);
    }
    setText(countdown_, countdown);
    setShown(close_, elapsed_ >= closeAfter);
}

void HouseAdCard::finish(bool completed) {
    if (!showing_) {
        return;
    }
    showing_ = false;
    // Emptying the slot before the call lets the callback show another card, whose own callback
    // then stays in place.
    Closed closed = std::exchange(closed_, nullptr);
    if (engine::Runtime* runtime = engine::Runtime::current()) {
        runtime->releaseGameHold();
    }
    if (engine::Canvas* covered = covers_.get()) {
        covered->setEnabled(true);
    }
    gameObject()->setActive(false);
    if (closed) {
        closed(completed);
    }
}
