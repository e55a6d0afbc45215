// Every text of the main screens is large enough and stands out from what is behind it, measured
// as a player sees it: the real program runs to a screen at a phone's (540x960), a square
// (600x600) and a landscape (1280x720) window, and each shown label of that screen is looked up
// in the scene dump (its rectangle, size and colour) and measured in the screenshot.
//
// The contrast is that of the ink the text really leaves against its background: the background
// is the commonest colour of the label's rectangle (or the outline of an outlined text), the ink
// is the strongest pixel along the way from that background to the label's colour, so thin
// strokes that never reach their colour count as the lighter ink they are. Text needs 4.5:1, or
// 3:1 from 24 pixels up, and at least 12 pixels.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/app/run_binary.hpp"

namespace app {
namespace {

using testing::readFile;
using testing::runColorballs;

constexpr float kMinimumPixels = 12.0f;
constexpr float kLargePixels = 24.0f;
constexpr double kContrast = 4.5;
constexpr double kLargeContrast = 3.0;

struct WindowShape {
    const char* size;
    int width;
    int height;
};
constexpr WindowShape kShapes[] = {
    {"540x960", 540, 960}, {"600x600", 600, 600}, {"1280x720", 1280, 720}};

// A screen to measure: the input that brings it up ("CY" stands for the canvas' middle height,
// top-down), the frame it is measured at, and the part of the scene on top whose labels are
// measured.
struct Screen {
    const char* name;
    const char* input;
    int frames;
    const char* on;
};
constexpr const char* kCloseGuide = "20 tap Canvas/HowToPlay/Card/Close\n";
const Screen kScreens[] = {
    {"how to play 1", "", 40, "Canvas/HowToPlay/"},
    {"how to play 2", "30 tap Canvas/HowToPlay/Card/Next\n", 50, "Canvas/HowToPlay/"},
    {"how to play 3", "30 tap Canvas/HowToPlay/Card/Next\n32 tap Canvas/HowToPlay/Card/Next\n", 50,
     "Canvas/HowToPlay/"},
    {"how to play 4",
     "30 tap Canvas/HowToPlay/Card/Next\n32 tap Canvas/HowToPlay/Card/Next\n"
     "34 tap Canvas/HowToPlay/Card/Next\n",
     50, "Canvas/HowToPlay/"},
    {"menu", kCloseGuide, 60, "Canvas/Menu/"},
    {"settings", "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Bottom/Settings\n",
     70, "Canvas/Settings/"},
    {"credits", "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Bottom/Credits\n", 70,
     "Canvas/Credits/"},
    {"game", "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Normal\n",
     80, "Canvas/Game/"},
    {"time game",
     "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Time\n", 80,
     "Canvas/Game/"},
    {"item hint",
     "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
     "75 tap Canvas/Game/Bottom/Frame/Bomb\n",
     90, "Canvas/Game/ItemHint/"},
    {"points of a bomb",
     "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
     "75 tap Canvas/Game/Bottom/Frame/Bomb\n80 tap 540 CY\n",
     84, "Canvas/Game/Popups/"},
    {"pause",
     "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
     "80 tap Canvas/Game/Top/Frame/Pause\n",
     110, "Canvas/Pause/"},
    {"game over",
     "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
     "75 tap Canvas/Game/Bottom/Frame/Bomb\n80 tap 540 CY\n110 key l\n",
     150, "Canvas/GameOver/"},
    {"advertisement card",
     "20 tap Canvas/HowToPlay/Card/Close\n40 tap Canvas/Menu/Frame/Modes/Content/Easy\n"
     "75 tap Canvas/Game/Bottom/Frame/Bomb\n80 tap 540 CY\n110 key l\n"
     "150 tap Canvas/GameOver/Card/Continue\n",
     175, "HouseAd/"},
};

struct Rgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

double linear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(const Rgb& c) {
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double contrast(const Rgb& a, const Rgb& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A screenshot's pixels as 0..1 colours.
class Picture {
  public:
    explicit Picture(const std::string& path) {
        SDL_Surface* loaded = IMG_Load(path.c_str());
        if (loaded == nullptr) {
            return;
        }
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        SDL_FreeSurface(loaded);
        if (rgba == nullptr) {
            return;
        }
        width_ = rgba->w;
        height_ = rgba->h;
        pixels_.resize(static_cast<std::size_t>(width_ * height_) * 4U);
        for (int y = 0; y < height_; ++y) {
            const auto* row = static_cast<const Uint8*>(rgba->pixels) + y * rgba->pitch;
            std::copy(row, row + width_ * 4, pixels_.begin() + static_cast<long>(y) * width_ * 4);
        }
        SDL_FreeSurface(rgba);
    }
    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 4U;
        return {pixels_[i] / 255.0, pixels_[i + 1] / 255.0, pixels_[i + 2] / 255.0};
    }

  private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Uint8> pixels_;
};

struct Measured {
    std::string screen;
    std::string path;
    std::string text;
    float pixels = 0;
    double contrast = 0;
};

Rgb rgbOf(const nlohmann::json& c) {
    return {c[0].get<double>(), c[1].get<double>(), c[2].get<double>()};
}

// The commonest colour of the box (colours binned by 1/16 per channel, averaged in the bin).
Rgb commonColour(const Picture& picture, int x0, int y0, int x1, int y1) {
    std::map<int, std::pair<int, Rgb>> bins;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = picture.at(x, y);
            const int key = static_cast<int>(p.r * 15.99) << 8 |
                            static_cast<int>(p.g * 15.99) << 4 | static_cast<int>(p.b * 15.99);
            auto& [count, sum] = bins[key];
            ++count;
            sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
        }
    }
    const auto best = std::max_element(bins.begin(), bins.end(), [](const auto& a, const auto& b) {
        return a.second.first < b.second.first;
    });
    if (best == bins.end()) {
        return {};
    }
    const double n = best->second.first;
    return {best->second.second.r / n, best->second.second.g / n, best->second.second.b / n};
}

// The contrast of the ink of a label of colour `text` over `background` in the box: the strongest
// pixels (the 99th percentile of how far they go from the background towards the text's colour).
double inkContrast(const Picture& picture, int x0, int y0, int x1, int y1, const Rgb& text,
                   const Rgb& background) {
    const Rgb d{text.r - background.r, text.g - background.g, text.b - background.b};
    const double length = d.r * d.r + d.g * d.g + d.b * d.b;
    if (length < 1e-6) {
        return 1.0;
    }
    std::vector<double> along;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb p = picture.at(x, y);
            const double t = ((p.r - background.r) * d.r + (p.g - background.g) * d.g +
                              (p.b - background.b) * d.b) /
                             length;
            if (t > 0.15) {
                along.push_back(std::min(t, 1.0));
            }
        }
    }
    if (along.empty()) {
        return 1.0;
    }
    std::sort(along.begin(), along.end());
    const double t = along[static_cast<std::size_t>(static_cast<double>(along.size() - 1) * 0.99)];
    const Rgb ink{background.r + d.r * t, background.g + d.g * t, background.b + d.b * t};
    return contrast(ink, background);
}

// Measures every shown label under `screen.on` of one run.
std::vector<Measured> measure(const Screen& screen, const nlohmann::json& dump,
                              const Picture& picture) {
    std::vector<Measured> out;
    const double perUnit = picture.width() / dump["canvas"][0].get<double>();
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (!o["active"].get<bool>() || !o.contains("font") || !o.contains("rect") ||
            path.rfind(screen.on, 0) != 0) {
            continue;
        }
        const std::string text = o["text"];
        const auto& font = o["font"];
        if (text.find_first_not_of(" \n") == std::string::npos ||
            font["color"][3].get<double>() < 0.99) {
            continue;  // nothing to read, or still fading in or out
        }
        const auto& r = o["rect"];
        const int x0 =
            std::clamp(static_cast<int>(r[0].get<double>() * perUnit), 0, picture.width());
        const int y0 =
            std::clamp(static_cast<int>(r[1].get<double>() * perUnit), 0, picture.height());
        const int x1 =
            std::clamp(static_cast<int>((r[0].get<double>() + r[2].get<double>()) * perUnit), 0,
                       picture.width());
        const int y1 =
            std::clamp(static_cast<int>((r[1].get<double>() + r[3].get<double>()) * perUnit), 0,
                       picture.height());
        if (x1 - x0 < 2 || y1 - y0 < 2) {
            continue;
        }
        const Rgb colour = rgbOf(font["color"]);
        const Rgb background = font.contains("outline") ? rgbOf(font["outline_color"])
                                                        : commonColour(picture, x0, y0, x1, y1);
        out.push_back({screen.name, path, text,
                       static_cast<float>(font["size"].get<double>() * perUnit),
                       inkContrast(picture, x0, y0, x1, y1, colour, background)});
    }
    return out;
}

class Legibility : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ =
            std::filesystem::temp_directory_path() / ("cb_legibility_" + std::to_string(getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        setenv("XDG_CACHE_HOME", (dir_ / "cache").c_str(), 1);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Runs the program to `screen` at `shape`; the measured labels, or none with a failure.
    std::vector<Measured> run(const Screen& screen, const WindowShape& shape, int index) {
        const std::filesystem::path here =
            dir_ / (std::string(shape.size) + "_" + std::to_string(index));
        std::filesystem::create_directories(here);
        std::string input = screen.input;
        const double canvasHeight = 1080.0 * shape.height / shape.width;
        for (std::size_t at = input.find("CY"); at != std::string::npos; at = input.find("CY")) {
            input.replace(at, 2, std::to_string(static_cast<int>(canvasHeight / 2)));
        }
        std::ofstream(here / "input.txt") << input;
        const auto result =
            runColorballs({"--data-dir", (here / "data").string(), "--seed", "3", "--window-size",
                           shape.size, "--frames", std::to_string(screen.frames), "--input",
                           (here / "input.txt").string(), "--screenshot",
                           (here / "shot.png").string(), "--dump", (here / "scene.json").string()},
                          here);
        if (result.exitCode != 0) {
            ADD_FAILURE() << screen.name << " at " << shape.size << ": " << result.err;
            return {};
        }
        const Picture picture((here / "shot.png").string());
        const auto dump = nlohmann::json::parse(readFile(here / "scene.json"));
        return measure(screen, dump, picture);
    }

    std::filesystem::path dir_;
};

TEST_F(Legibility, EveryTextOfTheMainScreensIsLargeEnoughAndStandsOutAtThreeWindowShapes) {
    // In each language, whatever the system's.
    for (const char* language : {"ko", "en"}) {
        setenv("LANGUAGE", language, 1);
        SCOPED_TRACE(language);
        // Each language starts from fresh data, as a first start shows the how-to-play panel.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (const WindowShape& shape : kShapes) {
            SCOPED_TRACE(shape.size);
            std::vector<std::future<std::vector<Measured>>> runs;
            int index = 0;
            for (const Screen& screen : kScreens) {
                runs.push_back(std::async(std::launch::async, [this, &screen, &shape, i = index++] {
                    return run(screen, shape, i);
                }));
            }
            std::vector<Measured> all;
            for (auto& r : runs) {
                const std::vector<Measured> some = r.get();
                all.insert(all.end(), some.begin(), some.end());
            }
            // Each screen shows text, so a run that measured nothing is a fault of the test.
            for (const Screen& screen : kScreens) {
                EXPECT_TRUE(std::any_of(all.begin(), all.end(),
                                        [&](const Measured& m) { return m.screen == screen.name; }))
                    << "nothing measured on " << screen.name;
            }
            std::sort(all.begin(), all.end(),
                      [](const Measured& a, const Measured& b) { return a.contrast < b.contrast; });
            std::printf("%s %s: %zu labels; lowest contrasts:\n", language, shape.size, all.size());
            for (std::size_t i = 0; i < all.size() && i < 5; ++i) {
                std::printf("  %.2f:1 %4.1f px %s (%s)\n", all[i].contrast, all[i].pixels,
                            all[i].path.c_str(), all[i].screen.c_str());
            }
            for (const Measured& m : all) {
                const double needed = m.pixels >= kLargePixels ? kLargeContrast : kContrast;
                EXPECT_GE(m.contrast, needed) << m.path << " \"" << m.text << "\" on " << m.screen
                                              << " at " << m.pixels << " px";
                EXPECT_GE(m.pixels, kMinimumPixels - 0.05f)
                    << m.path << " \"" << m.text << "\" on " << m.screen;
            }
        }
    }
}

}  // namespace
}  // namespace app
