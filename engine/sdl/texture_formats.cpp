#include "engine/sdl/texture_formats.hpp"

#include <bit>
#include <cstring>

namespace engine::sdl {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFU;

struct Shifts {
    unsigned r = 16;
    unsigned g = 8;
    unsigned b = 0;
    unsigned a = 24;  // the alpha channel, or the spare byte of a layout without one
};

// A format SDL can't describe, one that isn't 32 bits wide or one lacking a colour mask gets the
// default shifts, which are the ARGB8888 positions.
Shifts shiftsOf(Uint32 format) {
    int bpp = 0;
    Uint32 rm = 0;
    Uint32 gm = 0;
    Uint32 bm = 0;
    Uint32 am = 0;
    if (SDL_PixelFormatEnumToMasks(format, &bpp, &rm, &gm, &bm, &am) == SDL_FALSE || bpp != 32 ||
        rm == 0 || gm == 0 || bm == 0) {
        return {};
    }
    // The bits no colour uses. For RGB888 the colours cover 0x00FFFFFF, which leaves 0xFF000000
    // and an alpha shift of 24. The fallback below matters because countr_zero(0) is 32, too far
    // to shift a 32-bit value.
    const Uint32 spare = ~(rm | gm | bm);
    return {static_cast<unsigned>(std::countr_zero(rm)),
            static_cast<unsigned>(std::countr_zero(gm)),
            static_cast<unsigned>(std::countr_zero(bm)),
            static_cast<unsigned>(std::countr_zero(spare != 0 ? spare : 0xFF000000U))};
}

// The same rounding as SDL's colour modulation, so baked and modulated tints look alike.
Uint32 modulate(std::uint8_t c, std::uint32_t m) {
    // The division truncates: 200 tinted by 128 is 25600 / 255 = 100.
    return (c * m) / 255U;
}

}  // namespace

TextureFormats textureFormatsFor(Uint32 outputFormat) {
    switch (outputFormat) {
        case SDL_PIXELFORMAT_RGB888:
            return {SDL_PIXELFORMAT_RGB888, SDL_PIXELFORMAT_ARGB8888};
        case SDL_PIXELFORMAT_BGR888:
            return {SDL_PIXELFORMAT_BGR888, SDL_PIXELFORMAT_ABGR8888};
        case SDL_PIXELFORMAT_ABGR8888:
            return {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_ABGR8888};
        default:
            return {};
    }
}

Uint32 outputPixelFormat(SDL_Renderer* renderer) {
    SDL_Window* window = renderer != nullptr ? SDL_RenderGetWindow(renderer) : nullptr;
    if (window == nullptr) {
        return SDL_PIXELFORMAT_ARGB8888;
    }
    const Uint32 format = SDL_GetWindowPixelFormat(window);
    return format != SDL_PIXELFORMAT_UNKNOWN ? format
                                             : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
}

void packPixels(const std::uint8_t* rgba, std::size_t count, Uint32 format, std::uint32_t tint,
                Uint32* out) {
    const Shifts s = shiftsOf(format);
    const std::uint32_t tr = (tint >> 16U) & 0xFFU;
    const std::uint32_t tg = (tint >> 8U) & 0xFFU;
    const std::uint32_t tb = tint & 0xFFU;
    const bool untinted = (tint & kWhite) == kWhite;
    // Untinted into the two common layouts: each pixel is its four bytes read as one word, as
    // they are (red lowest) or with red and blue swapped, which the compiler does many at once.
    if (untinted && std::endian::native == std::endian::little && s.g == 8 && s.a == 24 &&
        s.r + s.b == 16 && (s.r == 0 || s.r == 16)) {
        const bool swap = s.r == 16;
        for (std::size_t i = 0; i < count; ++i) {
            Uint32 x = 0;
            std::memcpy(&x, rgba + i * 4, 4);
            out[i] = swap ? (x & 0xFF00FF00U) | ((x >> 16U) & 0xFFU) | ((x & 0xFFU) << 16U) : x;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = rgba + i * 4;
        const Uint32 r = untinted ? p[0] : modulate(p[0], tr);
        const Uint32 g = untinted ? p[1] : modulate(p[1], tg);
        const Uint32 b = untinted ? p[2] : modulate(p[2], tb);
        out[i] = r << s.r | g << s.g | b << s.b | static_cast<Uint32>(p[3]) << s.a;
    }
}

}  // namespace engine::sdl
