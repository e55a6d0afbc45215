#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace engine {
class Picture;
}

namespace engine::sdl {

// One primitive of a drawn frame, in output pixels: a filled rectangle, a texture copy or a
// picture drawn straight from its pixels (see PictureTextures::drawDirect), with everything
// that decides the pixels it leaves, so that two frames can be compared op by op.
struct DrawOp {
    enum class Kind : std::uint8_t { Fill, Copy, Direct };

    Kind kind = Kind::Fill;
    // BLENDMODE_NONE only where every pixel of `dst` ends up opaque (an opaque colour, an
    // opaque picture at full opacity): the op hides whatever lies below it.
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_Rect dst{0, 0, 0, 0};
    // Fill: the colour. Copy: the colour and alpha modulation. Direct: the tint and alpha.
    SDL_Color color{255, 255, 255, 255};
    // Copy: the texture, what it shows (see nextTextureId) and its size. Only the id is
    // compared: the texture of an op kept from an earlier frame may be gone.
    SDL_Texture* texture = nullptr;
    std::uint64_t textureId = 0;
    int textureWidth = 0;
    int textureHeight = 0;
    // Direct: the picture, drawn at dst's size; `textureId` tells what it shows. Like the
    // texture, it is used only while the frame that planned the op is drawn.
    const Picture* picture = nullptr;
    // Copy: the part of the texture drawn; empty for the whole texture.
    SDL_Rect src{0, 0, 0, 0};
    // Set when a mask cuts the op: only its part inside `clip` is drawn. An op wholly inside
    // its mask's clip is planned without one.
    bool clipped = false;
    SDL_Rect clip{0, 0, 0, 0};

    // The pixels the op may change: `dst`, or its part inside `clip`.
    SDL_Rect visible() const;
    bool hidesBelow() const { return blend == SDL_BLENDMODE_NONE; }
    // The size of the texture part drawn.
    int sourceWidth() const { return src.w > 0 ? src.w : textureWidth; }
    int sourceHeight() const { return src.w > 0 ? src.h : textureHeight; }
    // A copy stretched or shrunk while drawing: SDL samples it differently when it is clipped,
    // so it must be redrawn whole or not at all. An axis copied one to one, or from a single
    // pixel repeated, is not: cutCopy cuts such a copy exactly.
    bool scaled() const {
        auto exact = [](int drawn, int source) { return drawn == source || source == 1; };
        return kind == Kind::Copy && !(exact(dst.w, sourceWidth()) && exact(dst.h, sourceHeight()));
    }
    // Whether both leave the same pixels over the same picture.
    bool sameLook(const DrawOp& o) const;
    std::size_t lookHash() const;
};

inline SDL_Rect DrawOp::visible() const {
    if (!clipped) {
        return dst;
    }
    SDL_Rect r{0, 0, 0, 0};
    return SDL_IntersectRect(&dst, &clip, &r) == SDL_TRUE ? r : SDL_Rect{dst.x, dst.y, 0, 0};
}

inline bool DrawOp::sameLook(const DrawOp& o) const {
    const bool sameClip =
        clipped == o.clipped && (!clipped || (clip.x == o.clip.x && clip.y == o.clip.y &&
                                              clip.w == o.clip.w && clip.h == o.clip.h));
    return kind == o.kind && blend == o.blend && dst.x == o.dst.x && dst.y == o.dst.y &&
           dst.w == o.dst.w && dst.h == o.dst.h && color.r == o.color.r && color.g == o.color.g &&
           color.b == o.color.b && color.a == o.color.a && textureId == o.textureId &&
           textureWidth == o.textureWidth && textureHeight == o.textureHeight && src.x == o.src.x &&
           src.y == o.src.y && src.w == o.src.w && src.h == o.src.h && sameClip;
}

inline std::size_t DrawOp::lookHash() const {
    std::uint64_t h = 0xCBF29CE484222325ULL;
    auto mix = [&h](std::uint64_t v) {
        h ^= v;
        h *= 0x100000001B3ULL;
        h ^= h >> 29U;
    };
    mix(static_cast<std::uint64_t>(kind) << 8U | static_cast<std::uint64_t>(blend));
    mix(static_cast<std::uint32_t>(dst.x) | static_cast<std::uint64_t>(dst.y) << 32U);
    mix(static_cast<std::uint32_t>(dst.w) | static_cast<std::uint64_t>(dst.h) << 32U);
    mix(static_cast<std::uint64_t>(color.r) << 24U | static_cast<std::uint64_t>(color.g) << 16U |
        static_cast<std::uint64_t>(color.b) << 8U | color.a);
    mix(textureId);
    mix(static_cast<std::uint32_t>(textureWidth) | static_cast<std::uint64_t>(textureHeight)
                                                       << 32U);
    mix(static_cast<std::uint32_t>(src.x) | static_cast<std::uint64_t>(src.y) << 32U);
    mix(static_cast<std::uint32_t>(src.w) | static_cast<std::uint64_t>(src.h) << 32U);
    if (clipped) {
        mix(static_cast<std::uint32_t>(clip.x) | static_cast<std::uint64_t>(clip.y) << 32U);
        mix(static_cast<std::uint32_t>(clip.w) | static_cast<std::uint64_t>(clip.h) << 32U);
    }
    return static_cast<std::size_t>(h);
}

// The part of a copy that is not scaled() inside `area`: the texture part `src` and where it goes,
// `dst`, both cut to the area without any resampling (SDL's own clipping of a stretched copy
// rounds, and can drop a repeated pixel). False when nothing of it is inside.
inline bool cutCopy(const DrawOp& op, const SDL_Rect& area, SDL_Rect& src, SDL_Rect& dst) {
    if (SDL_IntersectRect(&op.dst, &area, &dst) == SDL_FALSE) {
        return false;
    }
    src = op.src.w > 0 ? op.src : SDL_Rect{0, 0, op.textureWidth, op.textureHeight};
    if (op.dst.w == src.w) {
        src.x += dst.x - op.dst.x;
        src.w = dst.w;
    }
    if (op.dst.h == src.h) {
        src.y += dst.y - op.dst.y;
        src.h = dst.h;
    }
    return true;
}

}  // namespace engine::sdl
