#pragma once

#include <string>
#include <string_view>

#include "app/options.hpp"

namespace app {

// The language of a locale as the environment names it (LANGUAGE, then LC_ALL, LC_MESSAGES and
// LANG; the first one set and not empty decides): Korean for a Korean locale ("ko", "ko_KR.UTF-8",
// LANGUAGE's list "ko:en"), English for everything else, the C locale included.
Language languageOfLocale(std::string_view language, std::string_view lcAll,
                          std::string_view lcMessages, std::string_view lang);

// The same, read from this process's environment.
Language localeLanguage();

// --help: the options of optionTable() by section, the keys, the environment, the files and the
// exit statuses, wrapped to 79 columns (a Korean letter takes two).
std::string usageText(std::string_view program, Language language);

// The manual page (roff, section 6) made from the same tables as --help, plus a description.
std::string manualPage(Language language, std::string_view version, std::string_view date);

// Columns a UTF-8 text takes in a terminal: two for wide (East Asian) letters, one otherwise.
std::size_t displayWidth(std::string_view text);

}  // namespace app
