/*
 * Checks the JSON string that formatSceneDump builds from DumpEntry values, and how writeTextFile
 * replaces a file. The first two tests fill entries by hand and parse the result, so spacing does
 * not matter to them. Key order is compared on the raw string, because nlohmann's default object
 * type sorts its keys when parsing. The last test works on real files in its own temporary
 * directory.
 */
#include "engine/sdl/scene_dump_format.hpp"
#include "engine/sdl/whole_file.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace engine::sdl {
namespace {

TEST(SceneDumpFormat, WritesTheDocumentedShapeWithOnlyTheWidgetsPresent) {
    DumpEntry canvas;
    canvas.path = "Canvas";
    canvas.active = true;
    canvas.rect = std::array{0.0F, 0.0F, 1080.0F, 1920.0F};

    DumpEntry start;
    start.path = "Canvas/Menu/Start";
    start.active = false;
    start.rect = std::array{140.1F, 900.0F, 800.0F, 160.0F};
    start.text = "시작";
    // The outline width is 0 here, and the whole-object comparison below therefore requires that
    // neither "outline" nor "outline_color" is written.
    start.font = DumpEntry::Font{46.0F, {1.0F, 1.0F, 1.0F, 0.5F}, 0.0F, {}};
    start.image = DumpEntry::Image{true, {1.0F, 0.5F, 0.25F, 1.0F}};
    start.buttonInteractable = true;
    start.alpha = 0.1F;

    DumpEntry sound;
    sound.path = "Canvas/Settings/Sound";
    // A toggle that is off must still be written: false is a value, while an unset field leaves
    // its key out.
    sound.toggleOn = false;
    sound.text = "+120";
    sound.font = DumpEntry::Font{72.0F, {1.0F, 0.8F, 0.2F, 1.0F}, 5.0F, {0.0F, 0.0F, 0.1F, 1.0F}};

    const auto json =
        nlohmann::json::parse(formatSceneDump(12, 1080.0F, 1920.0F, {canvas, start, sound}));
    EXPECT_EQ(json["frame"], 12);
    EXPECT_EQ(json["canvas"], nlohmann::json::parse("[1080, 1920]"));
    ASSERT_EQ(json["objects"].size(), 3U);

    const auto& c = json["objects"][0];
    EXPECT_EQ(c["path"], "Canvas");
    EXPECT_EQ(c["active"], true);
    EXPECT_EQ(c["rect"], nlohmann::json::parse("[0, 0, 1080, 1920]"));
    // Absence is asked with contains, since operator[] on a const json is undefined for a missing
    // key.
    for (const char* key : {"text", "font", "image", "button", "toggle", "alpha"}) {
        EXPECT_FALSE(c.contains(key)) << key;
    }
    EXPECT_FALSE(json["objects"][2].contains("rect"));  // an object without a layout rect

    const auto& s = json["objects"][1];
    EXPECT_EQ(s["path"], "Canvas/Menu/Start");
    EXPECT_EQ(s["active"], false);
    // 140.1F widened to double is about 140.100006, so this holds only if the number is written in
    // short decimal form.
    EXPECT_DOUBLE_EQ(s["rect"][0].get<double>(), 140.1);  // no float noise
    EXPECT_EQ(s["text"], "시작");
    EXPECT_EQ(s["font"], nlohmann::json::parse(R"({"size": 46, "color": [1, 1, 1, 0.5]})"));
    EXPECT_EQ(s["image"]["enabled"], true);
    EXPECT_EQ(s["image"]["tint"], nlohmann::json::parse("[1, 0.5, 0.25, 1]"));
    EXPECT_EQ(s["button"]["interactable"], true);
    EXPECT_DOUBLE_EQ(s["alpha"].get<double>(), 0.1);
    EXPECT_FALSE(s.contains("toggle"));

    EXPECT_EQ(json["objects"][2]["toggle"]["on"], false);
    EXPECT_EQ(json["objects"][2]["font"]["outline"], 5);
    EXPECT_EQ(json["objects"][2]["font"]["outline_color"], nlohmann::json::parse("[0, 0, 0.1, 1]"));
}

TEST(SceneDumpFormat, KeysKeepTheirOrderAndBadValuesStayValidJson) {
    DumpEntry e;
    e.path = "A";
    // JSON has no literal for NaN or infinity; both are expected as 0, so the array keeps its four
    // numbers.
    e.rect = std::array{std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity(), -0.0F, 1.0F};
    // The byte 0xFF never occurs in valid UTF-8, and the parser throws on it if it is written
    // unchanged.
    e.text = std::string("bad \xFF utf8");
    e.alpha = 1.0F;
    const std::string text = formatSceneDump(0, 1080.0F, 1920.0F, {e});
    // find returns npos, the largest value, for a missing key, so an absent left-hand key fails
    // the check.
    EXPECT_LT(text.find("\"frame\""), text.find("\"canvas\""));
    EXPECT_LT(text.find("\"canvas\""), text.find("\"objects\""));
    EXPECT_LT(text.find("\"path\""), text.find("\"active\""));
    EXPECT_LT(text.find("\"rect\""), text.find("\"text\""));
    EXPECT_LT(text.find("\"text\""), text.find("\"alpha\""));

    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["objects"][0]["rect"], nlohmann::json::parse("[0, 0, 0, 1]"));
    EXPECT_TRUE(json["objects"][0]["text"].is_string());
}

TEST(SceneDumpFormat, WriteTextFileReplacesWholeAndFailsCleanly) {
    const auto dir = std::filesystem::temp_directory_path() /
                     ("cb_dump_format_test_" + std::to_string(getpid()));
    // Clears what an earlier run with the same process id may have left.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "scene.json";
    ASSERT_TRUE(writeTextFile(file.string(), "first, longer text"));
    // The second text is shorter on purpose: overwriting without truncation would leave "second
    // longer text".
    ASSERT_TRUE(writeTextFile(file.string(), "second"));
    std::ifstream in(file);
    std::stringstream read;
    read << in.rdbuf();
    EXPECT_EQ(read.str(), "second");
    EXPECT_FALSE(std::filesystem::exists(dir / "scene.json.tmp"));

    // Missing parent directories are not created; the call reports false instead of throwing.
    EXPECT_FALSE(writeTextFile((dir / "no" / "such" / "dir.json").string(), "x"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::sdl
