/*
 * Wraps SDL's simple error box, giving a bool result.
 */
#include "engine/sdl/message_box.hpp"

#include <SDL.h>

namespace engine::sdl {

bool showErrorMessageBox(const std::string& title, const std::string& text) {
    // SDL returns 0 on success; null means no parent window.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) ==
           0;
}

}  // namespace engine::sdl
