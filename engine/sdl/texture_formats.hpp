#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace engine::sdl {

// The pixel layouts that let the software renderer copy a texture without converting it:
// opaque pictures in the output's own layout (a plain row copy, and a fast per-texture blend
// while they fade), translucent ones in the 32-bit layout with alpha whose colour channels sit
// where the output's do (SDL's fast per-pixel alpha blender).
struct TextureFormats {
    Uint32 opaque = SDL_PIXELFORMAT_ARGB8888;
    Uint32 translucent = SDL_PIXELFORMAT_ARGB8888;
};

// The layouts for an output of `outputFormat`; other layouts than the common 32-bit ones get
// ARGB8888 for both (SDL converts while copying).
TextureFormats textureFormatsFor(Uint32 outputFormat);

// The pixel format `renderer` draws into: its window's, or ARGB8888 (the layout of the
// offscreen targets) for a renderer without a window.
Uint32 outputPixelFormat(SDL_Renderer* renderer);

// Packs `count` straight-alpha RGBA pixels (4 bytes each) into 32-bit pixels of `format` (one
// of the layouts above), multiplying the colour channels by `tint` (0xRRGGBB) with the rounding
// of SDL's colour modulation. A layout without alpha gets the alpha in its spare byte (255 for
// the opaque pictures such layouts are meant for).
void packPixels(const std::uint8_t* rgba, std::size_t count, Uint32 format, std::uint32_t tint,
                Uint32* out);

}  // namespace engine::sdl
