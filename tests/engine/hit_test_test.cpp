#include <gtest/gtest.h>

#include "engine/button.hpp"
#include "engine/canvas.hpp"
#include "engine/draw_list.hpp"
#include "engine/group_opacity.hpp"
#include "engine/headless_runner.hpp"
#include "engine/hit_test.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/toggle.hpp"

namespace {

// A root canvas with a hit-tester, holding buttons that all cover the centre of the screen.
struct HitFixture : testing::Test {
    engine::HeadlessRunner run;
    engine::GameObject* canvas = nullptr;
    std::vector<std::string> clicks;

    void SetUp() override {
        canvas = &run.scene().createRoot("Canvas");
        stretch(canvas->addComponent<engine::LayoutRect>());
        canvas->addComponent<engine::Canvas>();
        canvas->addComponent<engine::PointerHitTester>();
    }
    static void stretch(engine::LayoutRect& rect) {
        rect.setAnchors({0, 0}, {1, 1});
        rect.setSizeDelta({0, 0});
    }
    engine::Button& addButton(engine::GameObject& parent, const std::string& name,
                              engine::Vec2 size = {200, 200}) {
        auto& object = parent.createChild(name);
        object.addComponent<engine::LayoutRect>().setSizeDelta(size);
        auto& button = object.addComponent<engine::Button>();
        button.onClick().add([this, name] { clicks.push_back(name); });
        return button;
    }
    void tapCentre() {
        run.tap({540, 960});
        run.step();
    }
};

TEST_F(HitFixture, TapReachesOnlyTheTopmostButtonUnderThePointer) {
    run.load();
    addButton(*canvas, "Below");
    addButton(*canvas, "Above");
    addButton(*canvas, "Elsewhere").gameObject()->rect()->setAnchoredPosition({400, 0});
    tapCentre();
    EXPECT_EQ(clicks, std::vector<std::string>{"Above"});
    run.tap({540 + 400, 960});
    run.tap({10, 10});  // nothing there
    run.step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Above", "Elsewhere"}));
}

TEST_F(HitFixture, InactiveDisabledAndNonInteractableButtonsLetTheTapThrough) {
    addButton(*canvas, "Below");
    auto& inactive = addButton(*canvas, "Inactive");
    inactive.gameObject()->setActive(false);
    auto& disabled = addButton(*canvas, "Disabled");
    disabled.setEnabled(false);
    auto& locked = addButton(*canvas, "Locked");
    locked.setInteractable(false);
    auto& parentOff = canvas->createChild("ParentOff");
    HitFixture::stretch(parentOff.addComponent<engine::LayoutRect>());
    addButton(parentOff, "InOffParent");
    parentOff.setActive(false);
    run.load();
    tapCentre();
    EXPECT_EQ(clicks, std::vector<std::string>{"Below"});
}

TEST_F(HitFixture, SwitchedOffHitTesterOrCanvasIgnoresTapsAndNestedHitTesterServesItsOwn) {
    addButton(*canvas, "Menu", {400, 400});
    auto& panel = canvas->createChild("GamePanel");
    HitFixture::stretch(panel.addComponent<engine::LayoutRect>());
    auto& nestedCanvas = panel.addComponent<engine::Canvas>();
    auto& nestedTester = panel.addComponent<engine::PointerHitTester>();
    addButton(panel, "Pause");
    auto& rootTester = *canvas->getComponent<engine::PointerHitTester>();
    run.load();

    tapCentre();
    rootTester.setEnabled(false);  // the game panel keeps its own hit-tester
    tapCentre();
    nestedTester.setEnabled(false);  // nothing serves either button now
    tapCentre();
    rootTester.setEnabled(true);
    run.tap({540 + 150, 960});  // inside Menu only
    tapCentre();                // Pause is not served: the tap goes to Menu below
    nestedTester.setEnabled(true);
    nestedCanvas.setEnabled(false);  // a switched-off canvas hides and blocks its widgets
    tapCentre();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Pause", "Pause", "Menu", "Menu", "Menu"}));
}

TEST_F(HitFixture, BlockingImageSwallowsTapsAndNonInteractableGroupLetsThemThrough) {
    addButton(*canvas, "Menu");
    auto& dim = canvas->createChild("Dim");
    HitFixture::stretch(dim.addComponent<engine::LayoutRect>());
    auto& dimImage = dim.addComponent<engine::Image>();
    dimImage.setBlocksTaps(true);
    auto& dialog = canvas->createChild("Dialog");
    HitFixture::stretch(dialog.addComponent<engine::LayoutRect>());
    auto& group = dialog.addComponent<engine::GroupOpacity>();
    addButton(dialog, "Ok", {100, 100});
    run.load();

    tapCentre();               // the dialog's button is on top
    run.tap({540 + 80, 960});  // on the dimming image beside the dialog's button
    run.step();
    group.setInteractable(false);
    tapCentre();  // the group refuses; the dimming image stops the tap
    dimImage.setEnabled(false);
    tapCentre();  // now it reaches the menu
    EXPECT_EQ(clicks, (std::vector<std::string>{"Ok", "Menu"}));
}

TEST_F(HitFixture, TapOnAToggleFlipsItAndReportsTheNewValue) {
    auto& object = canvas->createChild("Sound");
    object.addComponent<engine::LayoutRect>();
    auto& check = object.addComponent<engine::Image>();
    auto& toggle = object.addComponent<engine::Toggle>();
    toggle.setGraphic(&check);
    std::vector<bool> values;
    toggle.onValueChanged().add([&](bool on) { values.push_back(on); });
    run.load();
    tapCentre();
    EXPECT_FALSE(toggle.isOn());
    EXPECT_FALSE(check.enabled());
    tapCentre();
    toggle.setIsOn(true);  // no change, no report
    toggle.setIsOnWithoutNotify(false);
    EXPECT_EQ(values, (std::vector<bool>{false, true}));
    EXPECT_FALSE(toggle.isOn());
}

TEST_F(HitFixture, MaskedWidgetsAreReachedOnlyInsideTheClip) {
    addButton(*canvas, "Below", {1080, 1920});
    // A 200 x 200 board at the centre; a ball half above its top edge and one wholly above it.
    auto& board = canvas->createChild("Board");
    board.addComponent<engine::LayoutRect>().setSizeDelta({200, 200});
    auto& mask = board.addComponent<engine::RectMask>();
    addButton(board, "Half", {100, 100}).gameObject()->rect()->setAnchoredPosition({0, 100});
    addButton(board, "Above", {100, 100}).gameObject()->rect()->setAnchoredPosition({0, 300});
    run.load();

    run.tap({540, 960 + 75});   // the visible half
    run.tap({540, 960 + 125});  // the clipped half: the tap falls through to what is below
    run.tap({540, 960 + 300});
    run.step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Half", "Below", "Below"}));

    clicks.clear();
    mask.setInsets({0, 0, 0, -250});  // the clip now reaches over both balls
    run.tap({540, 960 + 125});
    run.tap({540, 960 + 300});
    run.step();
    mask.setInsets({});
    mask.setEnabled(false);  // a switched-off mask clips nothing
    run.tap({540, 960 + 300});
    run.step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"Half", "Above", "Above"}));
}

TEST_F(HitFixture, WidgetsWithoutAHitTesterAboveThemCannotBeTapped) {
    auto& loose = run.scene().createRoot("Loose");
    HitFixture::stretch(loose.addComponent<engine::LayoutRect>());
    addButton(loose, "Orphan");
    run.load();
    EXPECT_EQ(engine::findTapTarget(run.scene(), {540, 960}), nullptr);
}

// Presses and releases a frame or more apart, as a mouse or a finger gives them.
TEST_F(HitFixture, APressFiresOnlyWhenReleasedOverTheWidgetItLandedOn) {
    auto& left = addButton(*canvas, "Left");
    left.gameObject()->rect()->setAnchoredPosition({-300, 0});
    auto& right = addButton(*canvas, "Right");
    right.gameObject()->rect()->setAnchoredPosition({300, 0});
    run.load();
    engine::InputState& input = run.runtime().input();
    const engine::Vec2 onLeft{540 - 300, 960};
    const engine::Vec2 onRight{540 + 300, 960};

    // Held: pressed, nothing fired yet; released on it: fired once.
    input.queuePointer(engine::PointerEvent::Phase::Down, onLeft);
    run.step();
    EXPECT_TRUE(left.pressed());
    EXPECT_TRUE(clicks.empty());
    input.queuePointer(engine::PointerEvent::Phase::Up, onLeft);
    run.step();
    EXPECT_FALSE(left.pressed());
    EXPECT_EQ(clicks, std::vector<std::string>{"Left"});

    // Moved a little while held (within the tap distance), it stays pressed and still fires.
    clicks.clear();
    input.queuePointer(engine::PointerEvent::Phase::Down, onLeft);
    input.queuePointer(engine::PointerEvent::Phase::Move, {onLeft.x + 30, onLeft.y});
    run.step();
    EXPECT_TRUE(left.pressed());
    input.queuePointer(engine::PointerEvent::Phase::Up, {onLeft.x + 30, onLeft.y});
    run.step();
    EXPECT_EQ(clicks, std::vector<std::string>{"Left"});

    // Dragged off onto another widget: the pressed look goes and stays gone on the way back;
    // released there, or on nothing, nothing fires.
    clicks.clear();
    input.queuePointer(engine::PointerEvent::Phase::Down, onLeft);
    input.queuePointer(engine::PointerEvent::Phase::Move, onRight);
    run.step();
    EXPECT_FALSE(left.pressed());
    EXPECT_FALSE(right.pressed());
    input.queuePointer(engine::PointerEvent::Phase::Move, onLeft);
    run.step();
    EXPECT_FALSE(left.pressed());
    input.queuePointer(engine::PointerEvent::Phase::Up, onLeft);
    run.step();
    input.queuePointer(engine::PointerEvent::Phase::Down, onLeft, true);
    input.queuePointer(engine::PointerEvent::Phase::Up, {10, 10}, true);
    run.step();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(left.pressed());
    EXPECT_FALSE(right.pressed());

    // A widget switched off while held loses its pressed look and does not fire on release.
    input.queuePointer(engine::PointerEvent::Phase::Down, onRight);
    run.step();
    EXPECT_TRUE(right.pressed());
    right.gameObject()->setActive(false);
    EXPECT_FALSE(right.pressed());
    right.gameObject()->setActive(true);
    input.queuePointer(engine::PointerEvent::Phase::Up, onRight);
    run.step();
    EXPECT_TRUE(clicks.empty());
}

TEST_F(HitFixture, OnlyTheMouseLeavesAHoverPosition) {
    engine::InputState& input = run.runtime().input();
    run.load();
    input.queuePointer(engine::PointerEvent::Phase::Move, {100, 200});
    input.queuePointer(engine::PointerEvent::Phase::Move, {300, 400});
    run.step();
    ASSERT_TRUE(input.hoverPosition().has_value());
    EXPECT_FLOAT_EQ(input.hoverPosition()->x, 300);
    EXPECT_EQ(input.pointerEvents().size(), 1U);  // moves in a row keep the last
    run.step();
    EXPECT_TRUE(input.hoverPosition().has_value());  // the mouse stays where it was
    run.tap({540, 960});                             // a finger's tap
    run.step();
    EXPECT_FALSE(input.hoverPosition().has_value());
    input.queuePointer(engine::PointerEvent::Phase::Move, {1, 1});
    input.queuePointer(engine::PointerEvent::Phase::Leave, {});
    run.step();
    EXPECT_FALSE(input.hoverPosition().has_value());
}

// The mouse resting over a widget gives it the hover look; a finger never does, nor does a
// widget that says no, one covered by another, or one switched off.
TEST_F(HitFixture, TheMouseOverAWidgetHoversItAndAFingerNever) {
    auto& left = addButton(*canvas, "Left");
    left.gameObject()->rect()->setAnchoredPosition({-300, 0});
    auto& image = left.gameObject()->addComponent<engine::Image>();
    image.setColor({0.2f, 0.4f, 0.8f, 1.0f});
    left.setTargetImage(&image);
    auto& right = addButton(*canvas, "Right");
    right.gameObject()->rect()->setAnchoredPosition({300, 0});
    right.setHoverable(false);
    run.load();
    engine::InputState& input = run.runtime().input();
    const engine::Vec2 onLeft{540 - 300, 960};
    const engine::Vec2 onRight{540 + 300, 960};
    std::vector<engine::DrawItem> items;
    const auto drawnColour = [&] {
        engine::collectDrawList(run.scene(), items);
        return items.at(0).color;
    };

    input.queuePointer(engine::PointerEvent::Phase::Move, onLeft);
    run.step();
    EXPECT_TRUE(left.hovered());
    EXPECT_EQ(drawnColour(), engine::hoverColor(image.color()));
    EXPECT_FALSE(drawnColour() == image.color());
    // Held down, the pressed look wins.
    input.queuePointer(engine::PointerEvent::Phase::Down, onLeft);
    run.step();
    EXPECT_EQ(drawnColour(), image.color() * left.pressedTint());
    input.queuePointer(engine::PointerEvent::Phase::Up, onLeft);
    run.step();
    EXPECT_TRUE(left.hovered());

    input.queuePointer(engine::PointerEvent::Phase::Move, onRight);
    run.step();
    EXPECT_FALSE(left.hovered());
    EXPECT_FALSE(right.hovered());
    EXPECT_EQ(drawnColour(), image.color());

    // Covered by a blocking image: not hovered.
    input.queuePointer(engine::PointerEvent::Phase::Move, onLeft);
    run.step();
    auto& cover = canvas->createChild("Cover");
    HitFixture::stretch(cover.addComponent<engine::LayoutRect>());
    cover.addComponent<engine::Image>().setBlocksTaps(true);
    run.step();
    EXPECT_FALSE(left.hovered());
    cover.setActive(false);
    run.step();
    EXPECT_TRUE(left.hovered());
    left.gameObject()->setActive(false);
    EXPECT_FALSE(left.hovered());
    left.gameObject()->setActive(true);

    // A finger's tap and its moves leave no hover.
    input.queuePointer(engine::PointerEvent::Phase::Leave, {});
    run.step();
    EXPECT_FALSE(left.hovered());
    input.queuePointer(engine::PointerEvent::Phase::Down, onLeft, true);
    input.queuePointer(engine::PointerEvent::Phase::Move, onLeft, true);
    run.step();
    EXPECT_FALSE(left.hovered());
    input.queuePointer(engine::PointerEvent::Phase::Up, onLeft, true);
    run.step();
    EXPECT_FALSE(left.hovered());
}

}  // namespace
