/*
 * Checks the application's frame rate limits, its quit flag and its filter for addresses, then how
 * SIGTERM and SIGINT become a noted quit. The noted signal is state the signal tests share, so
 * they clear it before raising a signal and again at their end.
 */
#include "engine/sdl/sdl_application.hpp"

#include <SDL.h>

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "engine/log.hpp"
#include "engine/sdl/quit_signals.hpp"

namespace engine::sdl {
namespace {

TEST(SdlApplication, TargetFrameRateStaysWithinACap) {
    SdlApplication app;
    EXPECT_EQ(app.targetFrameRate(), 30);
    // One app runs through the whole list, so -1 is asked while the rate is 240: an unusable value
    // gives 30, not the previous rate.
    const std::pair<int, int> cases[] = {{60, 60}, {1, 1},  {240, 240},
                                         {-1, 30}, {0, 30}, {1000, 30}};
    for (auto [asked, got] : cases) {
        app.setTargetFrameRate(asked);
        EXPECT_EQ(app.targetFrameRate(), got) << asked;
    }
}

TEST(SdlApplication, QuitIsNotedAndOnlyWebAddressesAreOpened) {
    SdlApplication app;
    EXPECT_FALSE(app.quitRequested());
    app.quit();
    EXPECT_TRUE(app.quitRequested());

    ScopedLogSink sink([](LogLevel, std::string_view) {});
    std::vector<std::string> opened;
    app.opener().setOpenFunction([&opened](const char* url) {
        opened.emplace_back(url);
        return 0;
    });
    app.openWebAddress("file:///etc/passwd", {});
    EXPECT_TRUE(opened.empty());
    app.openWebAddress("https://example.com/", {});
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.com/"});
}

TEST(QuitSignals, TermAndIntAreNotedInsteadOfEndingTheProcess) {
    installQuitSignalHandlers();
    for (int signal : {SIGTERM, SIGINT}) {
        resetQuitSignal();
        EXPECT_FALSE(quitSignalled());
        std::raise(signal);
        EXPECT_TRUE(quitSignalled()) << signal;
    }
    resetQuitSignal();
}

TEST(QuitSignals, ANotedSignalWakesAnEventWaitWithAQuitEvent) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    installQuitSignalHandlers();
    resetQuitSignal();
    {
        // The inner block ends the wakeup before the event subsystem is shut down.
        const QuitSignalWakeup wakeup;
        // Events left over from starting the subsystem would end the first wait early, so the
        // queue is emptied.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event event{};
        EXPECT_EQ(SDL_WaitEventTimeout(&event, 100), 0) << "nothing to wake for yet";
        std::raise(SIGTERM);
        ASSERT_EQ(SDL_WaitEventTimeout(&event, 5000), 1);
        EXPECT_EQ(event.type, SDL_QUIT);
    }
    resetQuitSignal();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
}  // namespace engine::sdl
