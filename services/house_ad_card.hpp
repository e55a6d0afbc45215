#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "common/texts.hpp"
#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/lazy_picture.hpp"
#include "engine/task.hpp"

namespace engine {
class Button;
class Canvas;
class Image;
class TextLabel;
}  // namespace engine

// A house advertisement: a full-screen card over everything, drawn by the game, that promotes
// the game itself (a mode, an item, a tip). It sits on the card's root object, which is off
// until a card shows. While a card shows, the game underneath is held (engine::Runtime's game
// hold): nothing but the card runs and only the card takes taps; the back key does what the
// close button does. Times are game time (frame time), so headless runs are exact.
//
// - Rewarded: runs 5 s and can be closed from the start; closing before the end is a skip.
// - Interstitial: can be closed after 2 s and runs until it is closed.
// - Video: runs 5 s and can be closed (skipped) after 2 s.
//
// The owner of a card hears how it ended after the card has gone: true when it ran to its end.
class HouseAdCard : public engine::Component {
  public:
    enum class Kind { Rewarded, Interstitial, Video };
    using Closed = std::function<void(bool completed)>;

    // One advertisement: its title, a line or two of text (shown in the language in use) and its
    // picture (made while the game runs, before a card is shown; until it is there the card
    // shows no picture).
    struct Promo {
        TextKey title;
        TextKey text;
        engine::LazyPicturePtr picture;
    };

    // Seconds each kind runs (0: until closed) and after which it can be closed.
    static int RunSeconds(Kind kind);
    static int CloseAfterSeconds(Kind kind);

    // The card of the scene; registered in its creation step.
    static engine::Handle<HouseAdCard> Instance;

    // Set in the scene.
    engine::Handle<engine::TextLabel> title_;
    engine::Handle<engine::TextLabel> text_;
    engine::Handle<engine::TextLabel> countdown_;
    engine::Handle<engine::Image> picture_;
    engine::Handle<engine::Button> close_;
    // The canvas the card covers whole: switched off while a card shows, so nothing under the
    // card is drawn or tapped.
    engine::Handle<engine::Canvas> covers_;
    std::vector<Promo> promos_;  // shown in turn

    bool IsShowing() const { return showing_; }
    // Shows a card of `kind` at once (the next promo) and holds the game until it ends; false
    // (and nothing shown) while a card already shows or the card cannot be shown.
    bool Show(Kind kind, Closed closed);
    // The close button and the back key: ends the card once it can be closed.
    void Close();
    bool Closable() const { return showing_ && elapsed_ >= CloseAfterSeconds(kind_); }
    // Whole seconds the card has shown.
    int Elapsed() const { return elapsed_; }

  protected:
    void awake() override;
    // Reads the back key only; the countdown is a task.
    void update() override;
    bool updatesWithoutInput() const override { return false; }

  private:
    static engine::Task Run(engine::Handle<HouseAdCard> card);
    // Countdown text and close button for the time shown so far.
    void refresh();
    // Hides the card, lets the game run again from the next frame, then tells the owner.
    void finish(bool completed);

    Kind kind_ = Kind::Rewarded;
    Closed closed_;
    bool showing_ = false;
    int elapsed_ = 0;
    std::size_t next_promo_ = 0;
};
