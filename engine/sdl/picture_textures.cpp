#include "engine/sdl/picture_textures.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/log.hpp"
#include "engine/sdl/picture_scaler.hpp"

namespace engine::sdl {
namespace {

// Larger than any screen: beyond this a picture is drawn by scaling a smaller texture.
constexpr int kMaxTextureSide = 4096;

}  // namespace

TexturePtr PictureTextures::makeTexture(const Picture& picture, int width, int height) const {
    std::vector<std::uint8_t> resized;
    const std::vector<std::uint8_t>* pixels = &picture.pixels();
    if (width != picture.width() || height != picture.height()) {
        resized = resizeRgba(picture.pixels(), picture.width(), picture.height(), width, height);
        if (resized.empty()) {
            return nullptr;
        }
        pixels = &resized;
    }
    TexturePtr texture(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32,
                                         SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) {
        logWarning("could not make a texture for picture '" + picture.name() +
                   "': " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(texture.get(), nullptr, pixels->data(), width * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

SDL_Texture* PictureTextures::get(const Picture& picture, int width, int height) {
    if (picture.width() <= 0 || picture.height() <= 0 ||
        picture.pixels().size() != static_cast<std::size_t>(picture.width()) *
                                       static_cast<std::size_t>(picture.height()) * 4U) {
        return nullptr;
    }
    width = std::clamp(width, 1, kMaxTextureSide);
    height = std::clamp(height, 1, kMaxTextureSide);

    Entry& entry = entries_[&picture];
    if (entry.pixels != picture.pixels().data() || entry.width != picture.width() ||
        entry.height != picture.height() || entry.name != picture.name()) {
        entry =
            Entry{picture.pixels().data(), picture.width(), picture.height(), picture.name(), {}};
    }
    for (Sized& s : entry.sizes) {
        if (s.width == width && s.height == height) {
            s.lastUsed = frame_;
            return s.texture.get();
        }
    }
    if (entry.sizes.size() < kMaxSizesPerPicture) {
        if (TexturePtr texture = makeTexture(picture, width, height)) {
            entry.sizes.push_back({width, height, std::move(texture), frame_});
            return entry.sizes.back().texture.get();
        }
    }
    // Many sizes already (an animation): scale the smallest one that is at least as large, or
    // the largest one there is.
    Sized* best = nullptr;
    for (Sized& s : entry.sizes) {
        const bool covers = s.width >= width && s.height >= height;
        const bool bestCovers = best != nullptr && best->width >= width && best->height >= height;
        if (best == nullptr || (covers && (!bestCovers || s.width < best->width)) ||
            (!covers && !bestCovers && s.width > best->width)) {
            best = &s;
        }
    }
    if (best == nullptr) {
        return nullptr;
    }
    best->lastUsed = frame_;
    return best->texture.get();
}

void PictureTextures::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::erase_if(it->second.sizes,
                      [this](const Sized& s) { return frame_ - s.lastUsed > kKeepFrames; });
        it = it->second.sizes.empty() ? entries_.erase(it) : std::next(it);
    }
}

std::size_t PictureTextures::textureCount() const {
    std::size_t n = 0;
    for (const auto& [key, entry] : entries_) {
        n += entry.sizes.size();
    }
    return n;
}

}  // namespace engine::sdl
