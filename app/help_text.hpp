#pragma once

#include <string>
#include <string_view>

#include "app/options.hpp"

namespace app {

// The language the environment asks for, by the game's own rule (texts::languageOfEnvironment:
// the first set of LANGUAGE, LC_ALL, LC_MESSAGES and LANG; Korean for a Korean locale or when
// none is set, English for any other). --help is printed in it, and the game starts in it.
Language environmentLanguage();

// --help: the options of optionTable() by section, the keys, the environment, the files and the
// exit statuses, wrapped to 79 columns (a Korean letter takes two).
std::string usageText(std::string_view program, Language language);

// The manual page (roff, section 6) made from the same tables as --help, plus a description.
std::string manualPage(Language language, std::string_view version, std::string_view date);

// Columns a UTF-8 text takes in a terminal: two for wide (East Asian) letters, one otherwise.
std::size_t displayWidth(std::string_view text);

}  // namespace app
