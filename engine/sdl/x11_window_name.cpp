/*
 * Writes the window title into WM_NAME through Xlib functions looked up at run time. The SDL
 * window is first checked to be an X11 one, then the title is converted to a text property, set on
 * the window and flushed. Without the library or one of its four functions, it returns silently
 * and the property stays as it was.
 */
#include "engine/sdl/x11_window_name.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

using Utf8ToText = int (*)(Display*, char**, int, XICCEncodingStyle, XTextProperty*);
using SetText = void (*)(Display*, Window, XTextProperty*, Atom);
using Free = int (*)(void*);
using Flush = int (*)(Display*);

}  // namespace

void setLegacyWindowName(SDL_Window* window, const std::string& title) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads this version to learn which struct layout the caller was built
    // with, so it must be filled in first.
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    // Already loaded by SDL's X11 video driver; RTLD_NOLOAD only takes another reference.
    void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
    if (x11 == nullptr) {
        return;
    }
    const auto toText = reinterpret_cast<Utf8ToText>(dlsym(x11, "Xutf8TextListToTextProperty"));
    const auto setText = reinterpret_cast<SetText>(dlsym(x11, "XSetTextProperty"));
    const auto xFree = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    const auto flush = reinterpret_cast<Flush>(dlsym(x11, "XFlush"));
    if (toText != nullptr && setText != nullptr && xFree != nullptr && flush != nullptr) {
        Display* display = info.info.x11.display;
        // Xlib takes a list of non-const char pointers, hence a writable copy of the title.
        std::string copy = title;
        char* list[] = {copy.data()};
        XTextProperty property{};
        // XStdICCTextStyle: STRING if every character is Latin-1, else COMPOUND_TEXT. A positive
        // answer counts characters it could not convert; those become '?'.
        const int status = toText(display, list, 1, XStdICCTextStyle, &property);
        // Negative answers are errors, such as an unsupported locale.
        if (status >= Success && property.value != nullptr) {
            setText(display, info.info.x11.window, &property, XA_WM_NAME);
            xFree(property.value);
            // Xlib only queues the change; flushing sends it now.
            flush(display);
        } else {
            logWarning("could not write the window's name for older window managers");
        }
    }
    dlclose(x11);
}

}  // namespace engine::sdl
