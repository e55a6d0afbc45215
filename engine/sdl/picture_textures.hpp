#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/picture.hpp"
#include "engine/sdl/sdl_handles.hpp"

namespace engine::sdl {

// Textures made from engine pictures, pre-scaled to the pixel size they are drawn at and with
// their tint colour baked in, so that the software renderer copies pixels one to one: fast
// (tinting while copying costs several times a plain copy) and crisp. A picture drawn in many
// sizes or tints (a shrinking ball) keeps a few variants; beyond that the nearest variant is
// scaled and tinted while drawing. Variants not drawn for kKeepFrames drawn frames are released.
class PictureTextures {
  public:
    static constexpr int kKeepFrames = 90;
    static constexpr std::size_t kMaxVariantsPerPicture = 12;

    // What to draw: the texture, and whether the tint's colour is already in it (otherwise
    // the caller applies it as a colour modulation). Its size may differ from the one asked for.
    struct Drawable {
        SDL_Texture* texture = nullptr;
        bool tintBaked = false;
    };

    explicit PictureTextures(SDL_Renderer* renderer) : renderer_(renderer) {}

    // `picture` at width x height pixels, tinted by tintRgb (0xRRGGBB). Empty when it cannot be
    // made.
    Drawable get(const Picture& picture, int width, int height, std::uint32_t tintRgb);
    // Whether every pixel of the picture is opaque (then it can be copied without blending).
    bool opaque(const Picture& picture) const;

    void endFrame();
    std::size_t textureCount() const;

  private:
    struct Variant {
        int width;
        int height;
        std::uint32_t tint;
        TexturePtr texture;
        std::uint64_t lastUsed;
    };
    struct Entry {
        // Identifies the picture beyond its address, which may be reused after it is freed.
        const std::uint8_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        std::string name;
        bool opaque = false;
        std::vector<Variant> variants;
    };

    TexturePtr makeTexture(const Picture& picture, int width, int height, std::uint32_t tint) const;

    SDL_Renderer* renderer_;
    std::unordered_map<const Picture*, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine::sdl
