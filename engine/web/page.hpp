#pragma once

#include <string_view>

namespace engine::web {

// Hands `text` to the page's `Module.colorballsReport(kind, text)`, when the page has one
// (the test page posts it to its server). Nothing happens otherwise.
void reportToPage(std::string_view kind, std::string_view text);

// Tells the page's `Module.colorballsEvent(name)` that something happened ("first-frame",
// "quit"), when the page listens.
void tellPage(std::string_view name);

}  // namespace engine::web
