// The game hold: while an overlay shows, only its subtree runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/headless_runner.hpp"
#include "engine/hit_test.hpp"
#include "engine/layout_rect.hpp"
#include "engine/task.hpp"
#include "engine/tween.hpp"
#include "tests/engine/probe.hpp"

namespace {

// Counts its updates and runs one wait for seconds.
class Ticker : public engine::Component {
  public:
    int updates = 0;
    std::int64_t doneFrame = -1;
    std::function<void()> onUpdate;

    engine::Task wait(double seconds) {
        co_await engine::waitSeconds(seconds);
        doneFrame = engine::Time::frameCount();
    }

  protected:
    void update() override {
        ++updates;
        if (onUpdate) {
            onUpdate();
        }
    }
};

// A canvas with a game part and an overlay part, each with a ticker and a button covering the
// whole canvas; the overlay is drawn on top.
struct HoldFixture : testing::Test {
    engine::HeadlessRunner run;
    engine::GameObject* game = nullptr;
    engine::GameObject* overlay = nullptr;
    Ticker* gameTicker = nullptr;
    Ticker* overlayTicker = nullptr;
    engine::Button* gameButton = nullptr;
    engine::Button* overlayButton = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override {
        auto& canvas = run.scene().createRoot("Canvas");
        stretch(canvas.addComponent<engine::LayoutRect>());
        canvas.addComponent<engine::Canvas>();
        canvas.addComponent<engine::PointerHitTester>();
        game = &part(canvas, "Game", gameTicker, gameButton);
        overlay = &part(canvas, "Overlay", overlayTicker, overlayButton);
        run.load();
        run.step();  // frame 0: start steps
    }
    static void stretch(engine::LayoutRect& rect) {
        rect.setAnchors({0, 0}, {1, 1});
        rect.setSizeDelta({0, 0});
    }
    engine::GameObject& part(engine::GameObject& canvas, const std::string& name, Ticker*& ticker,
                             engine::Button*& button) {
        auto& object = canvas.createChild(name);
        stretch(object.addComponent<engine::LayoutRect>());
        ticker = &object.addComponent<Ticker>();
        auto& child = object.createChild("Button");
        stretch(child.addComponent<engine::LayoutRect>());
        button = &child.addComponent<engine::Button>();
        button->onClick().add([this, name] { clicks.push_back(name); });
        return object;
    }
    // Taps the whole-canvas buttons (the topmost under the pointer gets it).
    void tap() { run.tap({540, 960}); }
};

TEST_F(HoldFixture, OnlyTheKeptSubtreeUpdatesAndWaitsOutsideKeepWhatWasLeft) {
    // Both waits begin after frame 0, so they end in frame 30 on an unheld clock.
    gameTicker->startTask(gameTicker->wait(1.0));
    overlayTicker->startTask(overlayTicker->wait(1.0));
    engine::Tween slide = engine::moveAnchorX(*game->rect(), 300.0f, 2.0f);
    run.runUntilFrame(10);
    const float slidAt10 = game->rect()->anchoredPosition().x;
    const int gameUpdates = gameTicker->updates;

    run.runtime().holdGameExcept(*overlay);
    run.runUntilFrame(19);  // frames 11 to 19 run held
    EXPECT_TRUE(run.runtime().gameHeld());
    EXPECT_EQ(gameTicker->updates, gameUpdates);
    EXPECT_GT(overlayTicker->updates, 0);
    EXPECT_FLOAT_EQ(game->rect()->anchoredPosition().x, slidAt10);
    EXPECT_EQ(overlayTicker->doneFrame, -1);

    run.runtime().releaseGameHold();
    run.runUntilFrame(45);
    EXPECT_FALSE(run.runtime().gameHeld());
    // The overlay's wait ran on the whole clock; the game's lost the nine held frames.
    EXPECT_EQ(overlayTicker->doneFrame, 30);
    EXPECT_EQ(gameTicker->doneFrame, 39);
    EXPECT_EQ(gameTicker->updates, gameUpdates + 26);
    EXPECT_TRUE(slide.running());
    EXPECT_GT(game->rect()->anchoredPosition().x, slidAt10);
}

TEST_F(HoldFixture, TapsReachOnlyTheKeptSubtree) {
    // The overlay lies on top, so a tap on the centre reaches it; with the overlay's button off
    // the tap falls through to the game's button, which a hold keeps it from reaching.
    overlayButton->gameObject()->setActive(false);
    run.runtime().holdGameExcept(*overlay);
    tap();
    run.step();
    EXPECT_TRUE(clicks.empty());

    overlayButton->gameObject()->setActive(true);
    tap();
    run.step();
    EXPECT_EQ(clicks, std::vector<std::string>{"Overlay"});
}

TEST_F(HoldFixture, AHoldAppliesAtOnceAndAReleaseFromTheNextFrame) {
    // The overlay's button holds the game in the tap phase: the game's update of that frame is
    // already skipped.
    overlayButton->onClick().add([this] { run.runtime().holdGameExcept(*overlay); });
    int gameUpdates = gameTicker->updates;
    tap();
    run.step();
    EXPECT_EQ(gameTicker->updates, gameUpdates);

    // The overlay releases in its update: the game still skips that frame, then runs.
    overlayTicker->onUpdate = [this] { run.runtime().releaseGameHold(); };
    run.step();
    EXPECT_EQ(gameTicker->updates, gameUpdates);
    overlayTicker->onUpdate = nullptr;
    run.step();
    EXPECT_EQ(gameTicker->updates, gameUpdates + 1);
}

TEST_F(HoldFixture, AHoldEndsWhenItsSubtreeIsDestroyed) {
    run.runtime().holdGameExcept(*overlay);
    run.step();
    const int gameUpdates = gameTicker->updates;
    overlay->destroy();
    run.step();  // destroyed at the end of this frame
    run.step();
    EXPECT_FALSE(run.runtime().gameHeld());
    EXPECT_EQ(gameTicker->updates, gameUpdates + 1);
}

}  // namespace
