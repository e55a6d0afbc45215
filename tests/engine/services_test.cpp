/*
 * Tests the services that components reach through static calls (random numbers, application
 * requests, keys and the clock) and how callbacks that throw are contained. Where a service needs
 * a runtime, the test builds a HeadlessRunner first and the static calls act on it; without one
 * the frame count is -1. The error tests create their LogCapture before anything can throw, then
 * count the captured errors to prove which callbacks ran.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "engine/application.hpp"
#include "engine/headless_runner.hpp"
#include "engine/input.hpp"
#include "engine/random.hpp"
#include "engine/selectable.hpp"
#include "tests/engine/probe.hpp"
#include "tests/support/log_capture.hpp"

using engine_test::Probe;

namespace {

TEST(Random, SameSeedSameSequenceAndValuesStayInTheirRanges) {
    engine::Random::seed(42);
    std::vector<int> first;
    for (int i = 0; i < 50; ++i) {
        first.push_back(engine::Random::range(0, 6));
    }
    // The generator is shared by the whole process, so seeding it again restarts the sequence
    // whatever was drawn in between.
    engine::Random::seed(42);
    std::set<int> seen;
    for (int i = 0; i < 50; ++i) {
        const int v = engine::Random::range(0, 6);
        EXPECT_EQ(v, first[static_cast<std::size_t>(i)]);
        seen.insert(v);
    }
    // The 50 draws must also reach all six values. The upper bound 6 is exclusive and never
    // appears.
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5}));
    for (int i = 0; i < 2000; ++i) {
        const float f = engine::Random::value();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
        const int r = engine::Random::range(-3, 2);
        ASSERT_GE(r, -3);
        ASSERT_LT(r, 2);
    }
    // An empty or reversed range gives its lower bound instead of failing.
    EXPECT_EQ(engine::Random::range(5, 5), 5);
    EXPECT_EQ(engine::Random::range(5, 1), 5);
}

TEST(WebAddress, OnlyAbsoluteHttpHttpsAndAppstreamAddressesAreAccepted) {
    struct Case {
        const char* url;
        bool ok;
    };
    // Accepted addresses have a lower-case scheme, then "://" and a host that is not empty. A
    // space or a line break refuses the address, even after a valid host.
    const Case cases[] = {
        {"https://play.example.com/store/apps/details?id=colorballs", true},
        {"http://example.com", true},
        {"appstream://org.colorballs.Colorballs", true},
        {"appstream://", false},
        {"appstream:org.colorballs.Colorballs", false},
        {"ftp://example.com", false},
        {"HTTP://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--flag", false},
        {"-https://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine::isWebAddress(c.url), c.ok) << c.url;
    }
}

TEST(Application, ServiceCallsReachThePlatformAndRefusedAddressesDoNot) {
    engine::HeadlessRunner run;
    engine::Application::setTargetFrameRate(30);
    engine::Application::setScreenSleepAllowed(false);
    EXPECT_TRUE(engine::Application::openUrl("https://example.com/a"));
    // A refused address returns false and is not passed on, so openedAddresses below holds only
    // the first one.
    EXPECT_FALSE(engine::Application::openUrl("ftp://example.com/a"));
    EXPECT_EQ(run.application().targetFps, 30);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    EXPECT_FALSE(run.application().screenSleepAllowed);
    EXPECT_EQ(run.application().openedAddresses, std::vector<std::string>{"https://example.com/a"});
    EXPECT_FLOAT_EQ(engine::Application::cameraAspect(), 1080.0f / 1920.0f);
}

TEST(Input, KeyIsDownOnlyInTheFrameAfterItWasPressed) {
    std::vector<std::string> journal;
    std::vector<std::int64_t> escapes;
    std::vector<std::int64_t> ls;
    engine::HeadlessRunner run;
    auto& probe = run.scene().createRoot("Keys").addComponent<Probe>(&journal, "keys");
    // Keys are looked up inside update, so each entry is the number of the frame in which a
    // component would see the press.
    probe.onUpdate = [&] {
        if (engine::Input::keyDown(engine::Key::Escape)) {
            escapes.push_back(engine::Time::frameCount());
        }
        if (engine::Input::keyDown(engine::Key::L)) {
            ls.push_back(engine::Time::frameCount());
        }
    };
    run.load();
    run.step();
    // Pressed after frame 0, so it is down in frame 1 and no longer in frames 2 and 3. The two
    // keys pressed next, after frame 3, are both down in frame 4.
    run.key(engine::Key::Escape);
    run.step(3);
    run.key(engine::Key::L);
    run.key(engine::Key::Escape);
    run.step();
    EXPECT_EQ(escapes, (std::vector<std::int64_t>{1, 4}));
    EXPECT_EQ(ls, (std::vector<std::int64_t>{4}));
    EXPECT_FALSE(engine::Input::keyDown(engine::Key::Escape) && engine::Time::frameCount() == 5);
}

TEST(Time, ClockCountsFramesAndFixedHeadlessSteps) {
    EXPECT_EQ(engine::Time::frameCount(), -1);  // no runtime
    engine::HeadlessRunner run;
    run.load();
    run.step();
    EXPECT_EQ(engine::Time::frameCount(), 0);
    // Frame 0 is the clock's zero; time moves on from frame 1.
    EXPECT_EQ(engine::Time::time(), 0.0);
    run.step(6);
    // Six more frames of 1/30 second make 0.2 seconds. The clock's own units are compared exactly,
    // so no rounding may build up from frame to frame.
    EXPECT_EQ(run.runtime().clock().now, engine::unitsFromSeconds(0.2f));
    EXPECT_DOUBLE_EQ(engine::Time::time(), 0.2);
    EXPECT_FLOAT_EQ(engine::Time::deltaTime(), 1.0f / 30.0f);
}

TEST(FrameLoop, ExceptionInACallbackIsLoggedAndTheFrameGoesOn) {
    test_support::LogCapture log;
    std::vector<std::string> journal;
    engine::HeadlessRunner run;
    auto& bad = run.scene().createRoot("Bad").addComponent<Probe>(&journal, "bad");
    bad.onAwake = [] { throw std::runtime_error("awake failed"); };
    bad.onStart = [] { throw std::runtime_error("start failed"); };
    bad.onUpdate = [] { throw std::runtime_error("update failed"); };
    auto& good = run.scene().createRoot("Good").addComponent<Probe>(&journal, "good");
    (void)good;
    run.load();
    run.step(2);
    EXPECT_THAT(journal, testing::Contains("good.update@0"));
    EXPECT_THAT(journal, testing::Contains("good.update@1"));
    EXPECT_THAT(journal, testing::Contains("bad.update@1"));  // still called every frame
    const std::vector<std::string> errors = log.texts(engine::LogLevel::Error);
    // One awake, one start and two updates make four. A start that threw is not tried again in
    // frame 1. The assertion stops the test before the indexing below if there are fewer.
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_THAT(errors[0], testing::HasSubstr("awake failed"));
    EXPECT_THAT(errors[0], testing::HasSubstr("'Bad'"));
    EXPECT_THAT(errors[1], testing::HasSubstr("start failed"));
    EXPECT_THAT(errors[2], testing::HasSubstr("update failed"));
}

TEST(FrameLoop, FailingClickListenerDoesNotStopTheOthers) {
    test_support::LogCapture log;
    engine::Listeners<> listeners;
    int calls = 0;
    // Added first, so the other listeners run only if invoke catches the exception and carries on.
    listeners.add([] { throw std::runtime_error("listener failed"); });
    const auto id = listeners.add([&] { ++calls; });
    listeners.add([&] { listeners.remove(id); });  // removal applies from the next invocation
    listeners.invoke();
    listeners.invoke();
    // The counting listener runs in the first invocation and is gone by the second, while the
    // throwing one runs in both and logs two errors.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 2u);
}

}  // namespace
