#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdl {

// One object of a scene dump, already in dump terms: the rectangle is on the canvas with the
// origin at the top-left and y pointing down.
struct DumpEntry {
    struct Image {
        bool enabled = true;
        std::array<float, 4> tint{1.0F, 1.0F, 1.0F, 1.0F};
    };
    // How a text label draws its text: its size in canvas units, its colour with the opacity of
    // its groups applied, and the width and colour of its outline (0 for none).
    struct Font {
        float size = 0.0F;
        std::array<float, 4> color{0.0F, 0.0F, 0.0F, 1.0F};
        float outline = 0.0F;
        std::array<float, 4> outlineColor{0.0F, 0.0F, 0.0F, 1.0F};
    };

    std::string path;  // object names from the root joined by "/"
    bool active = false;
    std::optional<std::array<float, 4>> rect;  // x, y, w, h; only for objects with a layout rect
    std::optional<std::string> text;
    std::optional<Font> font;  // with `text`
    std::optional<Image> image;
    std::optional<bool> buttonInteractable;
    std::optional<bool> toggleOn;
    std::optional<float> alpha;
};

// {"frame": N, "canvas": [w, h], "objects": [...]} with one object per entry in the given order;
// "rect" and the widget keys appear only where the object has them; "font" ({"size", "color"
// and, for an outlined text, "outline" and "outline_color"}) goes with "text". Numbers are rounded
// to 1/1000.
std::string formatSceneDump(int frame, float canvasWidth, float canvasHeight,
                            const std::vector<DumpEntry>& entries);

}  // namespace engine::sdl
