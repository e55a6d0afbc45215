/*
 * Carries messages and canvas sizes between the game and functions the page may define on Module.
 * A hook the page lacks is skipped, or read as size zero, so the game also runs on a page without
 * them.
 */
#include "engine/web/page.hpp"

#include <emscripten.h>

#include <string>

// (clang-format would break the JavaScript bodies.)
// clang-format off
EM_JS(void, colorballs_report, (const char* kind, const char* text), {
    if (typeof Module.colorballsReport === "function") {
        Module.colorballsReport(UTF8ToString(kind), UTF8ToString(text));
    }
});
EM_JS(void, colorballs_event, (const char* name), {
    if (typeof Module.colorballsEvent === "function") {
        Module.colorballsEvent(UTF8ToString(name));
    }
});
// A missing entry becomes NaN, which fails the comparison and gives 0, as do sizes outside 1 to
// 65535 after rounding.
EM_JS(int, colorballs_canvas_number, (int index), {
    const numbers = typeof Module.colorballsCanvas === "function" ? Module.colorballsCanvas() : [];
    const value = Math.round(Number(numbers[index]));
    return value > 0 && value < 65536 ? value : 0;
});
// clang-format on

namespace engine::web {

void reportToPage(std::string_view kind, std::string_view text) {
    // A string_view need not end in a null, so each is copied; the copies outlive the call, which
    // reads them at once.
    colorballs_report(std::string(kind).c_str(), std::string(text).c_str());
}

PageCanvas measurePageCanvas() {
    PageCanvas canvas;
    canvas.layoutWidth = colorballs_canvas_number(0);
    canvas.layoutHeight = colorballs_canvas_number(1);
    canvas.pixelWidth = colorballs_canvas_number(2);
    canvas.pixelHeight = colorballs_canvas_number(3);
    return canvas;
}

void keepScreenAwake(bool awake) {
    tellPage(awake ? "keep-awake" : "may-sleep");
}

void tellPage(std::string_view name) {
    colorballs_event(std::string(name).c_str());
}

}  // namespace engine::web
