// Writes the manual page in one language: colorballs-manual ko|en VERSION DATE OUT.
#include <cstdio>
#include <fstream>
#include <string_view>

#include "app/help_text.hpp"

// Exits with 0 when the page is written, 1 when it can't be and 2 for a bad command line.
int main(int argc, char** argv) {
    // The count is tested first, so argv[1] is read only when it exists.
    if (argc != 5 || (std::string_view(argv[1]) != "ko" && std::string_view(argv[1]) != "en")) {
        std::fputs("usage: colorballs-manual ko|en VERSION DATE OUT\n", stderr);
        return 2;
    }
    const app::Language language =
        std::string_view(argv[1]) == "ko" ? app::Language::Korean : app::Language::English;
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out << app::manualPage(language, argv[2], argv[3]);
    // Closing flushes the buffer, so the check below covers opening, writing and the last flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "colorballs-manual: could not write %s\n", argv[4]);
        return 1;
    }
    return 0;
}
