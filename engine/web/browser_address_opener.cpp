#include <emscripten.h>

#include <string>

#include "engine/log.hpp"
#include "engine/sdl/web_address.hpp"

// A new tab that cannot reach back into the game's page.
EM_JS(void, colorballs_open_tab, (const char* address),
      { window.open(UTF8ToString(address), "_blank", "noopener,noreferrer"); });

namespace engine::sdl {

WebAddressOpener::~WebAddressOpener() = default;

bool WebAddressOpener::open(std::string_view address) {
    if (!isOpenableWebAddress(address)) {
        logWarning("refused to open a web address that is not http or https: '" +
                   std::string(address.substr(0, 200)) + "'");
        return false;
    }
    const std::string url(address);
    colorballs_open_tab(url.c_str());
    return true;
}

// Nothing is started that would have to be collected.
void WebAddressOpener::reap() {}

}  // namespace engine::sdl
