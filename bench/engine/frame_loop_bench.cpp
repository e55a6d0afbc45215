// Frame loop throughput with a scene shaped like the game's: a canvas with about 200 objects
// (rectangles, images, buttons, labels), a few per-frame components, frame tasks and tweens.
#include <benchmark/benchmark.h>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/draw_list.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/task.hpp"
#include "engine/text_label.hpp"
#include "engine/tween.hpp"

namespace {

// Polls a key every frame, as the game-flow controller does.
class KeyPoll : public engine::Component {
  public:
    int presses = 0;

  protected:
    void update() override { presses += engine::Input::keyDown(engine::Key::Escape) ? 1 : 0; }
};

// Keeps a steady load of tasks and tweens going, as falling balls and slides do.
class Animator : public engine::Component {
  public:
    // Borrowed pointers to components the scene owns, filled by buildScene before the first frame,
    // so the balls must outlive this component's updates.
    std::vector<engine::LayoutRect*> balls;

  protected:
    void update() override {
        const std::int64_t frame = engine::Time::frameCount();
        // Work comes in bursts on every tenth frame. Frame 20 starts blink(6) and moves balls 9,
        // 20, ... 163, the 15 balls of column 9, towards y 20. As 10 and 11 share no factor,
        // eleven bursts in a row reach all eleven columns.
        if (frame % 10 == 0) {
            startTask(blink(frame % 7));
            for (std::size_t i = static_cast<std::size_t>(frame % 11); i < balls.size(); i += 11) {
                engine::moveAnchorY(*balls[i], static_cast<float>(frame % 300), 0.2f);
            }
        }
    }

  private:
    // Each task stays suspended across frames, first for n single-frame waits and then for a timed
    // one, so both kinds of wait are exercised. With n = 0, as on frame 70, only the timed wait
    // remains.
    engine::Task blink(std::int64_t n) {
        for (std::int64_t i = 0; i < n; ++i) {
            co_await engine::nextFrame();
        }
        co_await engine::waitSeconds(0.1);
    }
};

void buildScene(engine::Scene& scene) {
    auto& canvas = scene.createRoot("Canvas");
    auto& rect = canvas.addComponent<engine::LayoutRect>();
    rect.setAnchors({0, 0}, {1, 1});
    rect.setSizeDelta({0, 0});
    canvas.addComponent<engine::Canvas>();
    canvas.addComponent<engine::PointerHitTester>();
    canvas.addComponent<KeyPoll>();
    auto& animator = canvas.addComponent<Animator>();
    auto& board = canvas.createChild("Board");
    board.addComponent<engine::LayoutRect>().setSizeDelta({1000, 1400});
    for (int i = 0; i < 165; ++i) {
        auto& ball = board.createChild("Ball");
        auto& r = ball.addComponent<engine::LayoutRect>();
        r.setAnchors({0, 0}, {0, 0});
        // Eleven balls to a row, 90 units apart: ball 12 lands at (90, 90) and the last, 164, at
        // (900, 1260). Animator's stride of 11 relies on this order to pick out a column.
        r.setAnchoredPosition(
            {static_cast<float>(i % 11) * 90.0f, static_cast<float>(i / 11) * 90});
        ball.addComponent<engine::Image>();
        ball.addComponent<engine::Button>().onClick().add([] {});
        animator.balls.push_back(&r);
    }
    for (int i = 0; i < 35; ++i) {
        auto& label = canvas.createChild("Label");
        label.addComponent<engine::LayoutRect>();
        label.addComponent<engine::TextLabel>().setText("0");
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    engine::HeadlessRunner run;
    buildScene(run.scene());
    run.load();
    // Untimed frames let Animator's first bursts start, so the timed loop doesn't begin with an
    // idle scene.
    run.step(30);
    for (auto _ : state) {
        run.step();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_HeadlessFrame);

// Each iteration times the tap together with a whole frame, Animator's work included, so the
// dispatch cost shows only against BM_HeadlessFrame.
void BM_TapDispatch(benchmark::State& state) {
    engine::HeadlessRunner run;
    buildScene(run.scene());
    run.load();
    run.step();
    for (auto _ : state) {
        run.tap({540, 960});
        run.step();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TapDispatch);

// What a window backend pays per redraw to learn what to draw.
void BM_CollectDrawList(benchmark::State& state) {
    engine::HeadlessRunner run;
    buildScene(run.scene());
    run.load();
    run.step();
    // Kept outside the loop so its storage can carry over between iterations. The scene isn't
    // stepped in between, so each pass collects from the same state.
    std::vector<engine::DrawItem> items;
    for (auto _ : state) {
        engine::collectDrawList(run.scene(), items);
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["items"] = static_cast<double>(items.size());
}
BENCHMARK(BM_CollectDrawList);

}  // namespace
