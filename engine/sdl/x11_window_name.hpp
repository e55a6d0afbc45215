#pragma once

#include <string>

struct SDL_Window;

namespace engine::sdl {

// SDL writes a window's title into the legacy WM_NAME property as the raw UTF-8 bytes typed
// STRING (which means Latin-1), so window managers and tools that read WM_NAME show "ì»¬ë..." for
// "컬러볼" (_NET_WM_NAME, in UTF-8, is right). On X11 this writes WM_NAME again the way the
// ICCCM asks: STRING when the title is Latin-1, COMPOUND_TEXT otherwise. Elsewhere (Wayland, no
// video, the browser) it does nothing. libX11 is the one SDL has loaded; nothing links to it.
void setLegacyWindowName(SDL_Window* window, const std::string& title);

}  // namespace engine::sdl
