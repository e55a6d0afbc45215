#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/picture.hpp"
#include "engine/sdl/sdl_handles.hpp"

namespace engine::sdl {

// Textures made from engine pictures, each pre-scaled to the pixel size it is drawn at, so the
// software renderer copies pixels one to one (fast and crisp). A picture drawn at many sizes
// (a shrinking ball) keeps a few sizes and lets the renderer scale the nearest larger one.
// Entries not drawn for kKeepFrames drawn frames are released.
class PictureTextures {
  public:
    static constexpr int kKeepFrames = 90;
    static constexpr std::size_t kMaxSizesPerPicture = 6;

    explicit PictureTextures(SDL_Renderer* renderer) : renderer_(renderer) {}

    // A texture showing `picture`, ideally exactly width x height pixels (check its size: it
    // may be another when this picture already has many sizes). nullptr when it cannot be made.
    SDL_Texture* get(const Picture& picture, int width, int height);

    void endFrame();
    std::size_t textureCount() const;

  private:
    struct Sized {
        int width;
        int height;
        TexturePtr texture;
        std::uint64_t lastUsed;
    };
    struct Entry {
        // Identifies the picture beyond its address, which may be reused after it is freed.
        const std::uint8_t* pixels;
        int width;
        int height;
        std::string name;
        std::vector<Sized> sizes;
    };

    TexturePtr makeTexture(const Picture& picture, int width, int height) const;

    SDL_Renderer* renderer_;
    std::unordered_map<const Picture*, Entry> entries_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine::sdl
