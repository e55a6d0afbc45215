// colorballs-page-icons DIR: draws the page's icons from the game's art into DIR, each as raw
// RGBA pixels (NAME.rgba, rows from the top, a square), at build time; the page's assembly turns
// them into PNG files. Built for node (the browser build's compiler), so it needs no desktop
// libraries.
#include <cstdio>
#include <fstream>
#include <string>

#include "assets/app_icon.hpp"

namespace {

struct PageIcon {
    const char* name;
    int size;
    bool fullBleed;
};

// The web app manifest's icons (any shape, and one the system cuts into its own), and the
// home-screen icon of Apple's phones, which rounds the corners itself.
constexpr PageIcon kIcons[] = {
    {"icon-192", 192, false},
    {"icon-512", 512, false},
    {"icon-maskable-512", 512, true},
    {"apple-touch-icon", 180, true},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: colorballs-page-icons DIR\n");
        return 2;
    }
    for (const PageIcon& icon : kIcons) {
        const assets::RgbaImage image = icon.fullBleed ? assets::makeFullBleedAppIcon(icon.size)
                                                       : assets::makeAppIcon(icon.size);
        const std::string path = std::string(argv[1]) + "/" + icon.name + ".rgba";
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.pixels.data()),
                  static_cast<std::streamsize>(image.pixels.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
