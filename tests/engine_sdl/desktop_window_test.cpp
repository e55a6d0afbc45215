/*
 * Opens a real window through SDL and checks what DesktopWindow makes of events handed straight to
 * handleEvent: pointer positions in canvas units, key presses, lost focus and a request to quit.
 * The helpers build the SDL events, handleEvent passes them to an InputState borrowed from a
 * HeadlessRunner, and input.beginFrame() has to run before a test reads them, since it turns what
 * has arrived into the current frame's input. Other tests cover sizes and the pixel format. The
 * last one runs a whole runtime through runWindowLoop and compares frames run with frames drawn.
 */
#include "engine/sdl/desktop_window.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/component.hpp"
#include "engine/headless_runner.hpp"
#include "engine/runtime.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/sdl/sdl_application.hpp"
#include "engine/sdl/sdl_context.hpp"
#include "engine/sdl/texture_formats.hpp"
#include "engine/sdl/window_loop.hpp"
#include "engine/text_label.hpp"
#include "tests/engine_sdl/test_scene.hpp"

namespace engine::sdl {
namespace {

// A real window on SDL's offscreen video driver (set by the test environment).
class DesktopWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(context_.ok());
        window_ = DesktopWindow::open("test");
        ASSERT_TRUE(window_);
    }

    // Position is in window pixels with y growing downwards. Only the button member of the event
    // union is filled, which suits press and release; a motion event has its own layout, so the
    // tests build it by hand. Passing SDL_TOUCH_MOUSEID as which marks the event as SDL's mouse
    // copy of a touch.
    SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
        return e;
    }

    // SDL gives touches as fractions of the window from 0 to 1, not as pixels: (0.5, 0.75) in a
    // 540 x 960 window is pixel (270, 720).
    SDL_Event finger(Uint32 type, float x, float y, SDL_FingerID id = 7) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.fingerId = id;
        return e;
    }

    SDL_Event keyDown(SDL_Keycode key, int repeat = 0, Uint16 mod = KMOD_NONE) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    }
    // data1 and data2 stay zero, so a handler that needs the new size after such an event has to
    // ask the window for it.
    SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    // Declared before window_ so that it is destroyed after it: the window must be gone before SDL
    // shuts down.
    SdlContext context_{SDL_INIT_VIDEO | SDL_INIT_EVENTS};
    std::unique_ptr<DesktopWindow> window_;
};

TEST_F(DesktopWindowTest, TexturesAreMadeInTheLayoutOfTheWindowsPixels) {
    SDL_Surface* pixels = SDL_GetWindowSurface(window_->window());
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(outputPixelFormat(window_->renderer()), pixels->format->format)
        << SDL_GetPixelFormatName(outputPixelFormat(window_->renderer())) << " against "
        << SDL_GetPixelFormatName(pixels->format->format);
}

TEST_F(DesktopWindowTest, OpensPortraitWithAMatchingCanvas) {
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(window_->window(), &w, &h);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    // Twice the window's 540 x 960, so one window pixel is two canvas units, which the positions
    // expected in the later tests rely on.
    EXPECT_FLOAT_EQ(window_->view().canvasWidth(), 1080.0F);
    EXPECT_FLOAT_EQ(window_->view().canvasHeight(), 1920.0F);
    EXPECT_TRUE(SDL_GetWindowFlags(window_->window()) & SDL_WINDOW_RESIZABLE);
}

TEST_F(DesktopWindowTest, ClicksTouchesAndMotionBecomePointerEventsInCanvasUnits) {
    HeadlessRunner run;
    InputState& input = run.runtime().input();
    using Phase = PointerEvent::Phase;
    // A click at window (270, 240): canvas (540, 1440), y up.
    window_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 270, 240), input);
    // Two pixels right and one down from the press: +4 and -2 in canvas units, as y is flipped.
    window_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 272, 241), input);
    // SDL's mouse copy of a touch is ignored; the touch itself presses and releases.
    window_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_TOUCH_MOUSEID), input);
    window_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_TOUCH_MOUSEID), input);
    // Fractions map straight to the canvas: x is 0.5 * 1080 = 540 and y is (1 - 0.75) * 1920 =
    // 480.
    window_->handleEvent(finger(SDL_FINGERDOWN, 0.5F, 0.75F), input);
    window_->handleEvent(finger(SDL_FINGERUP, 0.5F, 0.75F), input);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 135;
    motion.motion.y = 480;
    window_->handleEvent(motion, input);
    input.beginFrame();
    const auto& events = input.pointerEvents();
    // Seven events went in; the two with SDL_TOUCH_MOUSEID leave no trace. ASSERT, because the
    // indexing below needs all five.
    ASSERT_EQ(events.size(), 5U);
    EXPECT_EQ(events[0].phase, Phase::Down);
    EXPECT_FLOAT_EQ(events[0].position.x, 540.0F);
    EXPECT_FLOAT_EQ(events[0].position.y, 1440.0F);
    EXPECT_EQ(events[1].phase, Phase::Up);
    EXPECT_FLOAT_EQ(events[1].position.x, 540.0F + 4.0F);
    EXPECT_FLOAT_EQ(events[1].position.y, 1440.0F - 2.0F);
    EXPECT_EQ(events[2].phase, Phase::Down);
    EXPECT_TRUE(events[2].touch);
    EXPECT_FLOAT_EQ(events[2].position.x, 540.0F);
    EXPECT_FLOAT_EQ(events[2].position.y, 480.0F);
    EXPECT_EQ(events[3].phase, Phase::Up);
    EXPECT_EQ(events[4].phase, Phase::Move);
    // No button is held during the motion, so it also sets the hover position: 135 * 2 = 270 and
    // (960 - 480) * 2 = 960.
    ASSERT_TRUE(input.hoverPosition().has_value());
    EXPECT_FLOAT_EQ(input.hoverPosition()->x, 270.0F);
    EXPECT_FLOAT_EQ(input.hoverPosition()->y, 960.0F);
}

// A page's canvas: opened at its device pixels with the canvas in the viewport's shape, then
// given other pixels (another density, a rotated phone). The picture and the clicks follow.
TEST_F(DesktopWindowTest, AnOutputSizedByItsCallerTakesTheGivenPixelsAndMapsClicksThroughThem) {
    // 1080 * 2532 / 1170 is about 2337, so a canvas of that height fills this output almost
    // without bars.
    auto page = DesktopWindow::open("page", 1170, 2532, 2337.0F, DesktopWindow::Sizing::Caller);
    ASSERT_TRUE(page);
    EXPECT_FALSE(SDL_GetWindowFlags(page->window()) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(page->view().outputWidth(), 1170);
    EXPECT_EQ(page->view().outputHeight(), 2532);
    EXPECT_FLOAT_EQ(page->view().canvasHeight(), 2337.0F);

    HeadlessRunner run;
    InputState& input = run.runtime().input();
    // Wider than the canvas: bars left and right, the canvas 1000 pixels high and centred.
    page->resizeOutput(1000, 1000);
    // No event was handled since resizeOutput, so the view has to be updated by the call itself.
    EXPECT_EQ(page->view().outputWidth(), 1000);
    EXPECT_EQ(page->view().outputHeight(), 1000);
    int w = 0;
    int h = 0;
    SDL_GetRendererOutputSize(page->renderer(), &w, &h);
    EXPECT_EQ(w, 1000);
    EXPECT_EQ(h, 1000);
    // The centre of the output is the centre of the canvas; a click in the bar is no press.
    page->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 10, 500), input);
    // The scale is 1000 / 2337, about 0.428, so the canvas is some 462 pixels wide and each bar
    // about 269. x = 10 lies in the left bar, x = 500 in the middle.
    page->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 500, 500), input);
    page->handleEvent(mouse(SDL_MOUSEBUTTONUP, 500, 500), input);
    input.beginFrame();
    const auto& events = input.pointerEvents();
    ASSERT_EQ(events.size(), 2U);
    EXPECT_EQ(events[0].phase, PointerEvent::Phase::Down);
    EXPECT_NEAR(events[0].position.x, 540.0F, 0.01F);
    EXPECT_NEAR(events[0].position.y, 2337.0F / 2.0F, 0.01F);
}

TEST_F(DesktopWindowTest, KeyboardKeysDriveTheCursorAndOnlyMovingKeysRepeat) {
    HeadlessRunner run;
    InputState& input = run.runtime().input();
    struct Case {
        SDL_Keycode sym;
        Uint16 mod;
        Key key;
        bool repeats;
    };
    // Keys that move the cursor repeat; Enter and Space do not, so holding one gives a single
    // press.
    const Case cases[] = {
        {SDLK_LEFT, KMOD_NONE, Key::Left, true},     {SDLK_RIGHT, KMOD_NONE, Key::Right, true},
        {SDLK_UP, KMOD_NONE, Key::Up, true},         {SDLK_DOWN, KMOD_NONE, Key::Down, true},
        {SDLK_TAB, KMOD_NONE, Key::Tab, true},       {SDLK_TAB, KMOD_LSHIFT, Key::BackTab, true},
        {SDLK_RETURN, KMOD_NONE, Key::Enter, false}, {SDLK_KP_ENTER, KMOD_NONE, Key::Enter, false},
        {SDLK_SPACE, KMOD_NONE, Key::Space, false},
    };
    for (const Case& c : cases) {
        window_->handleEvent(keyDown(c.sym, 0, c.mod), input);
        input.beginFrame();
        EXPECT_TRUE(input.keyDown(c.key)) << SDL_GetKeyName(c.sym);
        // The same key with the repeat flag, in a frame of its own: the beginFrame below drops the
        // first press, so a true result can only come from the repeat.
        window_->handleEvent(keyDown(c.sym, 1, c.mod), input);
        input.beginFrame();
        EXPECT_EQ(input.keyDown(c.key), c.repeats) << SDL_GetKeyName(c.sym) << " held";
    }
    // Shift+Tab is not also a Tab; Alt+Enter switches the screen and presses nothing.
    window_->handleEvent(keyDown(SDLK_TAB, 0, KMOD_RSHIFT), input);
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(Key::Tab));
    window_->handleEvent(keyDown(SDLK_RETURN, 0, KMOD_LALT), input);
    // The window really changes to full screen here, which affects no other test because each gets
    // a fixture of its own.
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(Key::Enter));
}

TEST_F(DesktopWindowTest, HidingMinimisingOrUnfocusingIsALostFocusForOneFrame) {
    HeadlessRunner run;
    InputState& input = run.runtime().input();
    for (const Uint8 what :
         {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        window_->handleEvent(windowEvent(what), input);
        input.beginFrame();
        EXPECT_TRUE(input.focusLost()) << int{what};
        // Nothing new has arrived, so this frame must clear the flag.
        input.beginFrame();
        EXPECT_FALSE(input.focusLost()) << int{what};
    }
    for (const Uint8 what : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_SHOWN,
                             SDL_WINDOWEVENT_RESTORED, SDL_WINDOWEVENT_EXPOSED}) {
        window_->handleEvent(windowEvent(what), input);
        input.beginFrame();
        EXPECT_FALSE(input.focusLost()) << int{what};
    }
}

TEST_F(DesktopWindowTest, RemembersTheSizeOfThePlainWindow) {
    HeadlessRunner run;
    EXPECT_EQ(window_->windowedSize().width, DesktopWindow::kDefaultWidth);
    EXPECT_EQ(window_->windowedSize().height, DesktopWindow::kDefaultHeight);
    SDL_SetWindowSize(window_->window(), 600, 900);
    window_->handleEvent(windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), run.runtime().input());
    EXPECT_EQ(window_->windowedSize().width, 600);
    EXPECT_EQ(window_->windowedSize().height, 900);
}

TEST_F(DesktopWindowTest, HeldPointersBecomeDragStepsAndTheWheelAndScrollKeysArePassedOn) {
    HeadlessRunner run;
    InputState& input = run.runtime().input();
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 50;
    move.motion.y = 50;
    window_->handleEvent(move, input);  // not held: the hover position
    window_->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 270, 240), input);
    // The button is down now, so this motion is a drag step: (50, 140) becomes (100, 1640), from
    // 50 * 2 and (960 - 140) * 2.
    move.motion.y = 140;
    window_->handleEvent(move, input);
    window_->handleEvent(mouse(SDL_MOUSEBUTTONUP, 50, 140), input);
    window_->handleEvent(finger(SDL_FINGERDOWN, 0.5F, 0.5F), input);
    // The finger rises from the middle to a quarter below the top; as y is flipped, the canvas y
    // grows from 960 to 0.75 * 1920 = 1440.
    SDL_Event slide = finger(SDL_FINGERMOTION, 0.5F, 0.25F);
    window_->handleEvent(slide, input);
    slide.tfinger.fingerId = 8;  // another finger moves nothing
    window_->handleEvent(slide, input);
    window_->handleEvent(finger(SDL_FINGERUP, 0.5F, 0.25F), input);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    window_->handleEvent(wheel, input);
    window_->handleEvent(keyDown(SDLK_PAGEDOWN), input);
    window_->handleEvent(keyDown(SDLK_END, 1), input);  // held keys repeat
    input.beginFrame();

    using Phase = PointerEvent::Phase;
    const auto& steps = input.pointerEvents();
    ASSERT_EQ(steps.size(), 7U);
    const std::vector<std::pair<Phase, Vec2>> expected = {
        {Phase::Move, {100.0F, 1820.0F}}, {Phase::Down, {540.0F, 1440.0F}},
        {Phase::Move, {100.0F, 1640.0F}}, {Phase::Up, {100.0F, 1640.0F}},
        {Phase::Down, {540.0F, 960.0F}},  {Phase::Move, {540.0F, 1440.0F}},
        {Phase::Up, {540.0F, 1440.0F}}};
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].touch, i >= 4) << i;
        EXPECT_EQ(steps[i].phase, expected[i].first) << i;
        EXPECT_FLOAT_EQ(steps[i].position.x, expected[i].second.x) << i;
        EXPECT_FLOAT_EQ(steps[i].position.y, expected[i].second.y) << i;
    }
    ASSERT_EQ(input.wheelEvents().size(), 1U);
    EXPECT_FLOAT_EQ(input.wheelEvents()[0].notches, -2.0F);
    EXPECT_TRUE(input.keyDown(Key::PageDown));
    EXPECT_TRUE(input.keyDown(Key::End));
    EXPECT_FALSE(input.keyDown(Key::Home));
}

TEST_F(DesktopWindowTest, EscapeBackAndLBecomeKeyPressesOnceAndCloseAsksToQuit) {
    HeadlessRunner run;
    InputState& input = run.runtime().input();
    EXPECT_FALSE(window_->handleEvent(keyDown(SDLK_ESCAPE), input));
    window_->handleEvent(keyDown(SDLK_l), input);
    input.beginFrame();
    EXPECT_TRUE(input.keyDown(Key::Escape));
    EXPECT_TRUE(input.keyDown(Key::L));

    window_->handleEvent(keyDown(SDLK_ESCAPE, 1), input);  // auto-repeat
    window_->handleEvent(keyDown(SDLK_a), input);
    input.beginFrame();
    EXPECT_FALSE(input.keyDown(Key::Escape));
    window_->handleEvent(keyDown(SDLK_AC_BACK), input);
    input.beginFrame();
    EXPECT_TRUE(input.keyDown(Key::Escape));

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(window_->handleEvent(quit, input));
}

// Counts its frames and quits the application after `quitAfter` of them; `changing` alters a
// label every frame.
struct Driver : Component {
    // With 0 the loop would not end as planned: frames is already 1 at the first comparison.
    int quitAfter = 10;
    bool changing = false;
    int frames = 0;
    // Not owned. It is used only when changing is set, and must then point to a label before the
    // first update.
    TextLabel* label = nullptr;

  protected:
    void update() override {
        ++frames;
        if (changing) {
            label->setText(std::to_string(frames));
        }
        if (frames == quitAfter) {
            // Equality holds in one frame only, so quit is asked for once; the current frame still
            // finishes and is counted.
            Application::quit();
        }
    }
};

TEST_F(DesktopWindowTest, TheLoopDrawsOnlyWhenSomethingChanged) {
    for (const bool changing : {false, true}) {
        auto services = std::make_unique<SdlApplication>();
        // The reference is taken before the pointer moves into options. The object itself stays
        // where it is, so the reference remains good for runWindowLoop below.
        SdlApplication& application = *services;
        application.setTargetFrameRate(240);  // keep the test short
        Runtime::Options options;
        options.application = std::move(services);
        Runtime runtime(std::move(options));
        GameObject& canvas = testing::makeCanvas(runtime.scene());
        auto& driver = canvas.addComponent<Driver>();
        driver.changing = changing;
        driver.label =
            &testing::makeBox(canvas, "Label", 0, 0, 1080, 200).addComponent<TextLabel>();
        // Comes after the driver's fields are set, so no update can meet a null label.
        runtime.load();

        SceneRenderer renderer(window_->renderer(), nullptr);
        const WindowLoopStats stats = runWindowLoop(runtime, *window_, renderer, application);
        EXPECT_EQ(stats.frames, 10) << "changing=" << changing;
        EXPECT_TRUE(runtime.quitRequested());
        if (changing) {
            EXPECT_EQ(stats.draws, 10);
        } else {
            // The first frame has to be drawn for anything to show; the other nine change nothing
            // and are skipped.
            EXPECT_EQ(stats.draws, 1) << "a still screen is drawn once";
        }
    }
}

}  // namespace
}  // namespace engine::sdl
