// colorballs-icons --out DIR: writes the game's icon into DIR as a hicolor icon theme,
// DIR/SIZExSIZE/apps/NAME.png for every launcher size, at build time.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "assets/app_icon.hpp"
#include "assets/tools/png_file.hpp"
#include "common/app_id.hpp"

// Works through the launcher sizes one by one and carries on after a failure, so one bad size does
// not keep the others from being written. Exits with 2 for wrong arguments, 1 when a size failed
// and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 3 || std::string_view(argv[1]) != "--out") {
        std::fprintf(stderr, "usage: colorballs-icons --out DIR\n");
        return 2;
    }
    int failures = 0;
    for (const int size : assets::kAppIconSizes) {
        const std::string side = std::to_string(size);
        // A size of 48, for example, goes to DIR/48x48/apps.
        const std::filesystem::path dir =
            std::filesystem::path(argv[2]) / (side + "x" + side) / "apps";
        // With an error code passed in, a failed directory is reported below instead of raising an
        // exception.
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        const std::string path = (dir / (std::string(app_id::kApplicationId) + ".png")).string();
        // When the directory failed, the icon is neither made nor written, and the message then
        // comes from ec rather than from SDL.
        if (ec || !assets::tools::writePng(path, assets::makeAppIcon(size))) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(),
                         ec ? ec.message().c_str() : SDL_GetError());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
