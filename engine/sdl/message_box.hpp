#pragma once

#include <string>

namespace engine::sdl {

// Shows a modal error message with one button and waits until it is closed. Works before SDL is
// initialised; false when no message box could be shown (no display, for example).
bool showErrorMessageBox(const std::string& title, const std::string& text);

}  // namespace engine::sdl
