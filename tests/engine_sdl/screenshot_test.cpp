/*
 * Paints a known picture with SDL's software renderer, saves it through saveRendererPng and loads
 * the PNG back to compare its size and colours with what was painted. The renderer works on an
 * in-memory surface, so no window is needed. The last steps try a folder that does not exist,
 * where the save has to fail without creating it.
 */
#include "engine/sdl/screenshot.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/sdl/sdl_handles.hpp"

namespace engine::sdl {
namespace {

TEST(Screenshot, WritesWhatTheRendererDrewAsPng) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 54, 96, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(target);
    RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    ASSERT_TRUE(renderer);
    SDL_SetRenderDrawColor(renderer.get(), 10, 20, 30, 255);
    SDL_RenderClear(renderer.get());
    SDL_SetRenderDrawColor(renderer.get(), 250, 128, 0, 255);
    const SDL_Rect box{0, 0, 10, 5};
    SDL_RenderFillRect(renderer.get(), &box);

    const auto dir =
        std::filesystem::temp_directory_path() / ("cb_screenshot_test_" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    ASSERT_TRUE(saveRendererPng(renderer.get(), path));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    SurfacePtr loaded(IMG_Load(path.c_str()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->w, 54);
    EXPECT_EQ(loaded->h, 96);
    // ABGR8888 is a packed 32-bit value, so on a little-endian machine its bytes lie in memory as
    // R, G, B, A, the order in which px[0] to px[2] are read.
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ABGR8888, 0));
    ASSERT_TRUE(rgba);
    const auto* px = static_cast<const Uint8*>(rgba->pixels);
    EXPECT_EQ(px[0], 250);  // top-left is the orange box: rows are not flipped
    EXPECT_EQ(px[1], 128);
    EXPECT_EQ(px[2], 0);
    // Rows are pitch bytes apart, which may be more than width times 4; row 95 is the last of 96.
    const auto* bottom = px + static_cast<std::ptrdiff_t>(95) * rgba->pitch;
    EXPECT_EQ(bottom[0], 10);
    EXPECT_EQ(bottom[1], 20);
    EXPECT_EQ(bottom[2], 30);

    EXPECT_FALSE(saveRendererPng(renderer.get(), (dir / "missing" / "x.png").string()));
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::sdl
