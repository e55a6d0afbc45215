#pragma once

#include <string_view>

namespace engine::web {

// Hands `text` to the page's `Module.colorballsReport(kind, text)`, when the page has one
// (the test page posts it to its server). Nothing happens otherwise.
void reportToPage(std::string_view kind, std::string_view text);

// What the page measured of its canvas: the shape the game is to be laid out in (CSS pixels of
// the viewport, or a portrait shape for a wide one) and the canvas's size in device pixels.
// Zero sizes when the page measured nothing.
struct PageCanvas {
    int layoutWidth = 0;
    int layoutHeight = 0;
    int pixelWidth = 0;
    int pixelHeight = 0;
};
PageCanvas measurePageCanvas();

// Asks the page to keep the screen awake while it shows (Screen Wake Lock), or lets it sleep.
void keepScreenAwake(bool awake);

// Tells the page's `Module.colorballsEvent(name)` that something happened ("first-frame",
// "quit"), when the page listens.
void tellPage(std::string_view name);

}  // namespace engine::web
