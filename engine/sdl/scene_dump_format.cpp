/*
 * Writes dump entries as a JSON document with a fixed key order and short numbers. formatSceneDump
 * builds one JSON object per entry, passing its floats through tidy, and then joins the serialized
 * objects by hand inside the outer frame and canvas text. The ordered JSON type keeps keys as
 * inserted, so the order of the assignments is the order in the output.
 */
#include "engine/sdl/scene_dump_format.hpp"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace engine::sdl {
namespace {

using Json = nlohmann::ordered_json;

// Rounds away float noise (0.1f prints as 0.1) and writes whole numbers without a fraction;
// non-finite values would make invalid JSON and become 0.
Json tidy(float value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    // For example 1.23456 becomes 1234.56, then 1235, then 1.235.
    const double rounded = std::round(static_cast<double>(value) * 1000.0) / 1000.0;
    // The bound keeps the cast below within the range of int64; larger values stay floating point.
    if (std::fabs(rounded) < 1.0e15 && rounded == std::trunc(rounded)) {
        return static_cast<std::int64_t>(rounded);  // also turns -0.0 into 0
    }
    return rounded;
}

}  // namespace

std::string formatSceneDump(int frame, float canvasWidth, float canvasHeight,
                            const std::vector<DumpEntry>& entries) {
    Json objects = Json::array();
    for (const DumpEntry& e : entries) {
        Json o;
        o["path"] = e.path;
        o["active"] = e.active;
        if (e.rect) {
            const auto& r = *e.rect;
            o["rect"] = {tidy(r[0]), tidy(r[1]), tidy(r[2]), tidy(r[3])};
        }
        if (e.text) {
            o["text"] = *e.text;
        }
        if (e.font) {
            const auto colour = [](const std::array<float, 4>& c) {
                return Json{tidy(c[0]), tidy(c[1]), tidy(c[2]), tidy(c[3])};
            };
            // The library reads a braced list of string-first pairs as an object, while the plain
            // numbers in colour become an array.
            Json font = {{"size", tidy(e.font->size)}, {"color", colour(e.font->color)}};
            // Without an outline both of its keys are absent, rather than written as zero.
            if (e.font->outline > 0.0F) {
                font["outline"] = tidy(e.font->outline);
                font["outline_color"] = colour(e.font->outlineColor);
            }
            o["font"] = std::move(font);
        }
        if (e.image) {
            o["image"] = {{"enabled", e.image->enabled},
                          {"tint",
                           {tidy(e.image->tint[0]), tidy(e.image->tint[1]), tidy(e.image->tint[2]),
                            tidy(e.image->tint[3])}}};
        }
        if (e.buttonInteractable) {
            o["button"] = {{"interactable", *e.buttonInteractable}};
        }
        if (e.toggleOn) {
            o["toggle"] = {{"on", *e.toggleOn}};
        }
        if (e.alpha) {
            o["alpha"] = tidy(*e.alpha);
        }
        objects.push_back(std::move(o));
    }
    // One object per line, so that dumps read and diff well. Invalid UTF-8 in a label is
    // replaced rather than aborting the dump.
    const Json canvas = {tidy(canvasWidth), tidy(canvasHeight)};
    std::string out = "{\"frame\": " + std::to_string(frame) + ", \"canvas\": " + canvas.dump() +
                      ", \"objects\": [";
    for (std::size_t i = 0; i < objects.size(); ++i) {
        out += i == 0 ? "\n " : ",\n ";
        // Indent -1 selects the compact form, and line breaks inside strings are escaped, so an
        // object cannot spill onto a second line.
        out += objects[i].dump(-1, ' ', false, Json::error_handler_t::replace);
    }
    // With no entries the bracket closes directly, giving "objects": [].
    out += objects.empty() ? "]}\n" : "\n]}\n";
    return out;
}

}  // namespace engine::sdl
