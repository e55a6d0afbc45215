/*
 * Builds a small scene, runs it headless and checks the JSON that sceneDumpJson makes of it. Boxes
 * are placed by their lower-left corner with y up, while the dump gives top-left rectangles with y
 * down, so the expected values are converted by hand. The scene is loaded and stepped before the
 * dump is taken.
 */
#include "engine/sdl/scene_dump.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/button.hpp"
#include "engine/group_opacity.hpp"
#include "engine/headless_runner.hpp"
#include "engine/image.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"
#include "tests/engine_sdl/test_scene.hpp"

namespace engine::sdl {
namespace {

TEST(SceneDump, DescribesEveryObjectInTreeOrderWithTopLeftRectangles) {
    HeadlessRunner run;
    GameObject& canvas = testing::makeCanvas(run.scene());
    GameObject& menu = testing::makeBox(canvas, "Menu", 0, 0, 1080, 1920);
    menu.addComponent<GroupOpacity>().setAlpha(0.5F);
    GameObject& start = testing::makeBox(menu, "Start", 140, 1700, 800, 160);
    auto& image = start.addComponent<Image>();
    image.setColor({1.0F, 0.5F, 0.25F, 1.0F});
    start.addComponent<Button>().setInteractable(false);
    start.addComponent<TextLabel>().setText("시작");
    GameObject& sound = testing::makeBox(menu, "Sound", 0, 0, 100, 100);
    sound.addComponent<Toggle>().setIsOnWithoutNotify(false);
    // Only Sound is switched off. Icon keeps its own flag but must still be dumped as inactive,
    // because its parent is.
    sound.setActive(false);
    testing::makeBox(sound, "Icon", 10, 10, 80, 80).addComponent<Image>().setEnabled(false);
    run.load();
    // Frames count from 0, so three steps end on frame 2.
    run.step(3);

    const auto json = nlohmann::json::parse(sceneDumpJson(run.scene(), run.frame()));
    EXPECT_EQ(json["frame"], 2);
    EXPECT_EQ(json["canvas"], nlohmann::json::parse("[1080, 1920]"));
    const auto& objects = json["objects"];
    ASSERT_EQ(objects.size(), 5U);

    // The expected order puts a parent before its children and siblings in the order they were
    // made. Inactive objects are listed too.
    std::vector<std::string> paths;
    for (const auto& o : objects) {
        paths.push_back(o["path"]);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"Canvas", "Canvas/Menu", "Canvas/Menu/Start",
                                               "Canvas/Menu/Sound", "Canvas/Menu/Sound/Icon"}));

    EXPECT_EQ(objects[1]["alpha"], 0.5);
    const auto& s = objects[2];
    // Lower-left corner at y 1700 (y up) means the top edge is 1920 - 1860 = 60 from the top.
    EXPECT_EQ(s["rect"], nlohmann::json::parse("[140, 60, 800, 160]"));
    EXPECT_EQ(s["text"], "시작");
    EXPECT_EQ(s["image"]["tint"], nlohmann::json::parse("[1, 0.5, 0.25, 1]"));
    EXPECT_EQ(s["button"]["interactable"], false);
    EXPECT_TRUE(s["active"]);
    EXPECT_FALSE(s.contains("toggle"));

    EXPECT_FALSE(objects[3]["active"]);
    EXPECT_EQ(objects[3]["toggle"]["on"], false);
    // Inactive objects still get a rectangle: Sound's top edge is at 0 + 100, so 1920 - 100 =
    // 1820. Icon's is at 10 + 80, which gives 1830.
    EXPECT_EQ(objects[3]["rect"], nlohmann::json::parse("[0, 1820, 100, 100]"));
    EXPECT_FALSE(objects[4]["active"]) << "active means active in the hierarchy";
    EXPECT_EQ(objects[4]["image"]["enabled"], false);
    EXPECT_EQ(objects[4]["rect"], nlohmann::json::parse("[10, 1830, 80, 80]"));
}

}  // namespace
}  // namespace engine::sdl
