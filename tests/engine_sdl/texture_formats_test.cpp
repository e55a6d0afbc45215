/*
 * Checks how pixel layouts are chosen for a given output and how RGBA bytes are packed into them.
 * SDL itself is the reference: packed pixels are unpacked with SDL_GetRGBA, and a tint applied
 * while packing is compared with SDL's own colour modulation. The last test asks for the output
 * layout of a renderer that has no window, and of no renderer at all.
 */
#include "engine/sdl/texture_formats.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "engine/sdl/sdl_handles.hpp"

namespace engine::sdl {
namespace {

TEST(TextureFormats, OpaquePicturesTakeTheOutputsLayoutTranslucentOnesTheMatchingAlphaLayout) {
    struct Case {
        Uint32 output;
        Uint32 opaque;
        Uint32 translucent;
    };
    // Each row gives the output's layout, then the layout expected for opaque and for translucent
    // pictures. RGB888 has no alpha channel, so its translucent partner is ARGB8888, which keeps
    // red, green and blue in the same places.
    const std::array cases = {
        Case{SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888},
        Case{SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888},
        Case{SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ABGR8888},
        Case{SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ABGR8888},
        // Layouts SDL's fast copies do not cover fall back to ARGB8888.
        Case{SDL_PIXELFORMAT_RGB565, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888},
        Case{SDL_PIXELFORMAT_UNKNOWN, SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ARGB8888},
    };
    for (const Case& c : cases) {
        const TextureFormats f = textureFormatsFor(c.output);
        EXPECT_EQ(f.opaque, c.opaque) << SDL_GetPixelFormatName(c.output);
        EXPECT_EQ(f.translucent, c.translucent) << SDL_GetPixelFormatName(c.output);
    }
}

TEST(TextureFormats, PackedPixelsReadBackAsTheirColourAndAlpha) {
    // An opaque orange, a half-transparent blue-green, and a row of others long enough for
    // copies that pack many pixels at once, every channel its own value.
    constexpr std::size_t kCount = 37;
    // 37 pixels are no multiple of 4, 8 or 16 (37 = 2 * 16 + 5), so code that packs in groups also
    // has a remainder to handle. The first two pixels are written out here and the loop fills the
    // other 35.
    std::array<std::uint8_t, kCount* 4> rgba = {255, 128, 10, 255, 0, 200, 100, 128};
    for (std::size_t i = 8; i < rgba.size(); ++i) {
        // The cast keeps the low eight bits: byte 8 becomes 235, and byte 9 goes from 264 to 8.
        rgba[i] = static_cast<std::uint8_t>(i * 29 + 3);
    }
    for (const Uint32 format :
         {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB888,
          SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_RGBA8888, SDL_PIXELFORMAT_BGRA8888}) {
        std::array<Uint32, kCount> packed{};
        // A tint of 0xFFFFFF is white and has to leave the colours as they are.
        packPixels(rgba.data(), kCount, format, 0xFFFFFF, packed.data());
        SDL_PixelFormat* layout = SDL_AllocFormat(format);
        ASSERT_NE(layout, nullptr);
        for (std::size_t i = 0; i < kCount; ++i) {
            Uint8 r = 0;
            Uint8 g = 0;
            Uint8 b = 0;
            Uint8 a = 0;
            SDL_GetRGBA(packed[i], layout, &r, &g, &b, &a);
            const std::uint8_t* want = &rgba[i * 4];
            EXPECT_EQ(r, want[0]) << SDL_GetPixelFormatName(format) << " pixel " << i;
            EXPECT_EQ(g, want[1]) << SDL_GetPixelFormatName(format) << " pixel " << i;
            EXPECT_EQ(b, want[2]) << SDL_GetPixelFormatName(format) << " pixel " << i;
            // RGB888 and BGR888 store no alpha and SDL_GetRGBA reports 255 for them, which would
            // not match the 128 of the second pixel.
            if (layout->Amask != 0) {
                EXPECT_EQ(a, want[3]) << SDL_GetPixelFormatName(format) << " pixel " << i;
            }
        }
        SDL_FreeFormat(layout);
    }
}

TEST(TextureFormats, ABakedTintMatchesSdlsColourModulation) {
    // The same picture tinted while packing and tinted by SDL while copying, side by side.
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 2, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    ASSERT_TRUE(renderer);
    const std::array<std::uint8_t, 4> rgba = {250, 130, 77, 255};
    // The tint is written as 0xRRGGBB, the same three values SDL_SetTextureColorMod gets below.
    // Red becomes 250 * 64 / 255, about 62.7, so both ways have to agree on rounding too.
    const std::uint32_t tint = 0x40C0FF;
    Uint32 baked = 0;
    Uint32 plain = 0;
    packPixels(rgba.data(), 1, SDL_PIXELFORMAT_ARGB8888, tint, &baked);
    packPixels(rgba.data(), 1, SDL_PIXELFORMAT_ARGB8888, 0xFFFFFF, &plain);
    TexturePtr texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STATIC, 1, 1));
    ASSERT_TRUE(texture);
    SDL_UpdateTexture(texture.get(), nullptr, &plain, 4);
    SDL_SetTextureColorMod(texture.get(), 0x40, 0xC0, 0xFF);
    const SDL_Rect at{0, 0, 1, 1};
    SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &at);
    // SDL may queue draw commands; the flush carries them out before the target is read.
    SDL_RenderFlush(renderer.get());
    Uint32 modulated = 0;
    ASSERT_EQ(SDL_RenderReadPixels(renderer.get(), &at, SDL_PIXELFORMAT_ARGB8888, &modulated, 4),
              0);
    // The mask leaves alpha out of the comparison.
    EXPECT_EQ(baked & 0xFFFFFFU, modulated & 0xFFFFFFU);
}

TEST(TextureFormats, ARendererWithoutWindowDrawsIntoTheOffscreenLayout) {
    SurfacePtr target(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888));
    RendererPtr renderer(SDL_CreateSoftwareRenderer(target.get()));
    ASSERT_TRUE(renderer);
    EXPECT_EQ(outputPixelFormat(renderer.get()), SDL_PIXELFORMAT_ARGB8888);
    EXPECT_EQ(outputPixelFormat(nullptr), SDL_PIXELFORMAT_ARGB8888);
}

}  // namespace
}  // namespace engine::sdl
