/*
 * Decides which addresses may be opened and passes those on to the desktop. open() first puts the
 * address through isOpenableWebAddress(), then calls the function set in open_ or, without one,
 * SDL_OpenURL. Either reports success with 0.
 */
#include "engine/sdl/web_address.hpp"

#include <SDL.h>

#include <string>

#include "engine/log.hpp"

namespace engine::sdl {
namespace {

// Only `text` is lowered, and only its ASCII letters, so `prefix` must be given in lower case.
bool startsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != prefix[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool isOpenableWebAddress(std::string_view address) {
    std::string_view rest;
    if (startsWithIgnoreCase(address, "https://")) {
        rest = address.substr(8);
    } else if (startsWithIgnoreCase(address, "http://")) {
        rest = address.substr(7);
    } else if (startsWithIgnoreCase(address, "appstream://")) {
        rest = address.substr(12);
    } else {
        return false;
    }
    if (address.size() > 4096) {
        return false;
    }
    for (char c : address) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F) {
            return false;
        }
    }
    // The host part ends at the first '/', '?' or '#'; it must not be empty.
    const std::size_t hostEnd = rest.find_first_of("/?#");
    // Without a delimiter hostEnd is npos, and substr() takes all that is left.
    std::string_view authority = rest.substr(0, hostEnd);
    // Drops any user part, so "user@" leaves an empty host and is refused.
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    return !authority.empty() && authority.front() != ':';
}

bool WebAddressOpener::open(std::string_view address) {
    if (!isOpenableWebAddress(address)) {
        logWarning("refused to open an address that is not http, https or appstream: '" +
                   std::string(address.substr(0, 200)) + "'");
        return false;
    }
    // A string_view need not end in a null character, which the C interface needs.
    const std::string url(address);
    const int result = open_ ? open_(url.c_str()) : SDL_OpenURL(url.c_str());
    if (result != 0) {
        logError("could not open " + url + ": " + (open_ ? "refused" : SDL_GetError()));
        return false;
    }
    logInfo("opening " + url);
    return true;
}

}  // namespace engine::sdl
