/*
 * Runs tweens and shakes on one LayoutRect in a headless engine, stepping frame by frame and
 * comparing its position with values worked out by hand. The durations assume thirty frames a
 * second, so a 0.2 s tween ends after six steps. A tween made between two steps first moves in the
 * step that follows, and the frame counts in the tests rest on that. Shakes draw from a seeded
 * source of their own, kept apart from the game's random numbers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/headless_runner.hpp"
#include "engine/layout_rect.hpp"
#include "engine/random.hpp"
#include "engine/task.hpp"
#include "engine/tween.hpp"
#include "tests/engine/probe.hpp"
#include "tests/support/log_capture.hpp"

namespace {

struct TweenFixture : testing::Test {
    engine::HeadlessRunner run;
    engine::LayoutRect* rect = nullptr;
    // The scene is loaded but not stepped, so the first step of a test is frame 0; the tests that
    // count frames rely on that.
    void SetUp() override {
        rect = &run.scene().createRoot("Ball").addComponent<engine::LayoutRect>();
        rect->setAnchoredPosition({10, 300});
        run.load();
    }
};

TEST_F(TweenFixture, PointTwoSecondTweenMadeInFrameZeroCompletesInFrameSix) {
    std::int64_t completedIn = -1;
    std::vector<float> ys;
    run.step();  // frame 0
    engine::moveAnchorY(*rect, 0.0f, 0.2f).onComplete([&] {
        completedIn = engine::Time::frameCount();
    });
    for (int f = 1; f <= 6; ++f) {
        run.step();
        ys.push_back(rect->anchoredPosition().y);
    }
    EXPECT_EQ(completedIn, 6);
    // Out-quad from 300 to 0: 300 * (1 - t)^2 at t = f / 6.
    for (int f = 1; f <= 6; ++f) {
        // ys starts at frame 1, hence f - 1 below. Halfway, at f = 3, t is 0.5 and the expected
        // value is 300 * 0.25 = 75.
        const float t = static_cast<float>(f) / 6.0f;
        EXPECT_NEAR(ys[f - 1], 300.0f * (1.0f - t) * (1.0f - t), 1e-3f) << "frame " << f;
    }
    EXPECT_EQ(rect->anchoredPosition().x, 10.0f);  // the other coordinate is left alone
    EXPECT_EQ(run.runtime().tweens().runningCount(), 0u);
}

TEST_F(TweenFixture, TweenMadeInAnUpdateFirstAdvancesInTheNextFrame) {
    struct Starter : engine::Component {
        engine::LayoutRect* target = nullptr;
        float seenAfterFirstFrame = -1;
        void update() override {
            // Without this check every update would start another tween. Made during frame 0, the
            // tween leaves x at 10 until the next step.
            if (engine::Time::frameCount() == 0) {
                engine::moveAnchorX(*target, 110.0f, 0.1f, true);
            }
        }
    };
    auto& starter = rect->gameObject()->addComponent<Starter>();
    starter.target = rect;
    run.step();
    EXPECT_EQ(rect->anchoredPosition().x, 10.0f);
    run.step();
    // t = 1/3, out-quad 5/9 of 100, snapped to a whole unit.
    EXPECT_EQ(rect->anchoredPosition().x, std::round(10.0f + 100.0f * 5.0f / 9.0f));
    run.step(2);
    EXPECT_EQ(rect->anchoredPosition().x, 110.0f);
}

TEST_F(TweenFixture, XAndYTweensRunSideBySideAndEaseCanBeChanged) {
    run.step();
    engine::moveAnchorX(*rect, 40.0f, 0.1f).setEase(engine::Ease::Linear);
    engine::moveAnchorY(*rect, 0.0f, 0.1f).setEase(engine::Ease::Linear);
    run.step();
    // 0.1 s is three frames, so after one step t = 1/3: x is 10 + 30 / 3 = 20 and y is 300 - 300 /
    // 3 = 200. Out-quad would give other values, so setEase must have taken hold.
    EXPECT_NEAR(rect->anchoredPosition().x, 20.0f, 1e-3f);
    EXPECT_NEAR(rect->anchoredPosition().y, 200.0f, 1e-3f);
    run.step(2);
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vec2{40.0f, 0.0f}));
}

TEST_F(TweenFixture, TweenDiesWithItsTargetWithoutCompleting) {
    bool completed = false;
    run.step();
    auto tween = engine::moveAnchorY(*rect, 0.0f, 0.2f).onComplete([&] { completed = true; });
    run.step(2);
    rect->gameObject()->destroy();
    // Two of the tween's six frames have passed, so ten more go well beyond the point where a
    // living one would have completed.
    run.step(10);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(tween.running());
    tween.onComplete([] {});  // calls on a dead tween are ignored
}

TEST_F(TweenFixture, KilledTweenStopsWhereItIs) {
    bool completed = false;
    run.step();
    auto tween = engine::moveAnchorY(*rect, 0.0f, 0.2f).onComplete([&] { completed = true; });
    run.step(3);
    const float y = rect->anchoredPosition().y;
    tween.kill();
    run.step(5);
    EXPECT_EQ(rect->anchoredPosition().y, y);
    EXPECT_FALSE(completed);
}

TEST_F(TweenFixture, CompletionThatStartsAnotherTweenAndThrowingCompletionAreSafe) {
    test_support::LogCapture log;
    run.step();
    // A zero duration completes in the first step. The callback starts the next tween before it
    // throws, so the test shows both that the exception is logged and that the new tween survives
    // it, moving x only in the following step.
    engine::moveAnchorX(*rect, 20.0f, 0.0f).onComplete([this] {
        engine::moveAnchorX(*rect, 30.0f, 0.0f);
        throw std::runtime_error("bad completion");
    });
    run.step();
    EXPECT_EQ(rect->anchoredPosition().x, 20.0f);
    run.step();
    EXPECT_EQ(rect->anchoredPosition().x, 30.0f);
    EXPECT_THAT(log.texts(engine::LogLevel::Error),
                testing::ElementsAre(testing::HasSubstr("bad completion")));
}

TEST_F(TweenFixture, ShakeStaysWithinStrengthFadesOutAndReturnsToTheStart) {
    const engine::Vec2 start = rect->anchoredPosition();
    run.step();
    bool done = false;
    engine::shakeAnchorPosition(*rect, 0.7f, 100.0f, 10, 90.0f, false, true).onComplete([&] {
        done = true;
    });
    float earlyMax = 0.0f;
    float lateMax = 0.0f;
    bool moved = false;
    for (int f = 1; f <= 21; ++f) {
        run.step();
        const engine::Vec2 d = rect->anchoredPosition() - start;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        EXPECT_LE(distance, 100.0f + 1e-3f);
        // Keeps a shake that never moves from passing on the distance bound alone.
        moved = moved || distance > 1.0f;
        // 0.7 s is 21 frames; the first seven are compared with the last seven, and the middle
        // third counts for neither.
        if (f <= 7) {
            earlyMax = std::max(earlyMax, distance);
        } else if (f >= 15) {
            lateMax = std::max(lateMax, distance);
        }
    }
    EXPECT_TRUE(moved);
    EXPECT_TRUE(done);
    EXPECT_LT(lateMax, earlyMax);
    EXPECT_EQ(rect->anchoredPosition(), start);
}

TEST_F(TweenFixture, SnappedShakeUsesWholeUnits) {
    rect->setAnchoredPosition({0, 0});
    run.step();
    engine::shakeAnchorPosition(*rect, 0.2f, 50.0f, 10, 90.0f, true, false);
    for (int f = 0; f < 6; ++f) {
        run.step();
        const engine::Vec2 p = rect->anchoredPosition();
        EXPECT_EQ(p.x, std::round(p.x));
        EXPECT_EQ(p.y, std::round(p.y));
    }
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vec2{0, 0}));
}

// Where a shaken board stands at each frame follows from the seed the game gives the shakes at
// every new board, not from the shakes before; and no shake draws from the game's random numbers.
TEST_F(TweenFixture, ShakesFollowTheirSeedAndLeaveTheGamesRandomNumbersAlone) {
    auto path = [&](std::uint64_t seed, int shakesBefore) {
        engine::seedShakes(seed);
        for (int i = 0; i < shakesBefore; ++i) {
            engine::shakeAnchorPosition(*rect, 0.2f, 50.0f);
            // Six steps finish a 0.2 s shake and the seventh is a spare. The rect must be back at
            // its start, since the path recorded below is made of absolute positions.
            run.step(7);
        }
        engine::seedShakes(seed);
        std::vector<engine::Vec2> positions;
        engine::shakeAnchorPosition(*rect, 0.7f, 100.0f);
        for (int f = 0; f < 21; ++f) {
            run.step();
            positions.push_back(rect->anchoredPosition());
        }
        return positions;
    };
    run.step();
    engine::Random::seed(5);
    // A separate stream with the same seed tells the first value without drawing it from the
    // global source under test.
    const std::uint64_t next = engine::RandomStream(5).next();
    const auto first = path(42, 0);
    EXPECT_EQ(path(42, 3), first);
    EXPECT_NE(path(43, 0), first);
    // Four shakes on, the game's source still gives its first value.
    EXPECT_EQ(engine::Random::next(), next);
}

}  // namespace
