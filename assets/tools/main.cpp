// colorballs-assets --out DIR [--preview]: writes every generated picture as PNG and every sound
// as WAV into DIR, with a contact sheet of all pictures, and prints how long each group took to
// make. --preview adds stills of a game screen with four and six colours.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "assets/catalog.hpp"
#include "assets/tools/contact_sheet.hpp"
#include "assets/tools/png_file.hpp"
#include "assets/tools/preview.hpp"
#include "assets/tools/wav_file.hpp"

namespace {

using assets::tools::writePng;

// Returns the exit code 2 so that main can print the usage and leave in one statement; 1 is kept
// for files or directories that could not be written.
int usage() {
    std::fprintf(stderr, "usage: colorballs-assets --out DIR [--preview]\n");
    return 2;
}

}  // namespace

// Checks the arguments and the output directory before generating anything, so a bad call fails at
// once. After that a file that cannot be written is only counted, the rest are still tried, and
// the count decides the exit code.
int main(int argc, char** argv) {
    std::string out;
    bool preview = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // The word after --out is taken as the directory whatever it looks like. An --out at the
        // very end has no such word and falls through to the usage message. When --out is given
        // twice, the last one counts.
        if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--preview") {
            preview = true;
        } else {
            return usage();
        }
    }
    // Catches both a missing --out and an empty directory name.
    if (out.empty()) {
        return usage();
    }
    std::error_code ec;
    // Makes missing parent directories too; a directory that is already there is not an error.
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    assets::GenerationTimes times;
    const assets::AssetSet set = assets::generateAssets(&times);
    std::printf("pictures %.1f ms, effect sounds %.1f ms, music %.1f ms, total %.1f ms\n",
                times.pictures_ms, times.effects_ms, times.music_ms, times.total_ms);

    int failures = 0;
    for (const assets::NamedImage& p : set.namedPictures()) {
        const std::string path = out + "/" + p.name + ".png";
        if (!writePng(path, *p.image)) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), SDL_GetError());
            ++failures;
        }
    }
    const std::string sheet = out + "/contact_sheet.png";
    if (!writePng(sheet, assets::tools::contactSheet(set.namedPictures(), 1080))) {
        std::fprintf(stderr, "cannot write %s: %s\n", sheet.c_str(), SDL_GetError());
        ++failures;
    }
    // Without --preview the list is empty, so the loop below does nothing. With it the files are
    // preview_4_colours.png and preview_6_colours.png.
    const std::vector<int> previewColors = preview ? std::vector<int>{4, 6} : std::vector<int>{};
    for (const int colors : previewColors) {
        const std::string path = out + "/preview_" + std::to_string(colors) + "_colours.png";
        if (!writePng(path, assets::tools::gamePreview(colors))) {
            std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), SDL_GetError());
            ++failures;
        }
    }
    for (const assets::PcmClip* clip : set.allClips()) {
        const std::string path = out + "/" + clip->name + ".wav";
        if (!assets::tools::writeWav(path, *clip)) {
            // writeWav does not go through SDL, so there is no SDL error text to add here.
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
