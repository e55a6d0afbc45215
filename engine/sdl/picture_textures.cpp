#include "engine/sdl/picture_textures.hpp"

#include <SDL.h>

#include <algorithm>

#include "engine/log.hpp"
#include "engine/sdl/picture_scaler.hpp"
#include "engine/sdl/texture_id.hpp"

namespace engine::sdl {
namespace {

// Larger than any screen: beyond this a picture is drawn by scaling a smaller texture.
constexpr int kMaxTextureSide = 4096;
constexpr std::uint32_t kWhite = 0xFFFFFFU;

}  // namespace

TexturePtr PictureTextures::makeTexture(const Picture& picture, bool opaque, int width, int height,
                                        std::uint32_t tint) const {
    std::vector<std::uint8_t> resized;
    const std::vector<std::uint8_t>* pixels = &picture.pixels();
    if (width != picture.width() || height != picture.height()) {
        resized = resizeRgba(picture.pixels(), picture.width(), picture.height(), width, height);
        if (resized.empty()) {
            return nullptr;
        }
        pixels = &resized;
    }
    const Uint32 format = opaque ? formats_.opaque : formats_.translucent;
    TexturePtr texture(
        SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture) {
        logWarning("could not make a texture for picture '" + picture.name() +
                   "': " + SDL_GetError());
        return nullptr;
    }
    std::vector<Uint32> packed(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    packPixels(pixels->data(), packed.size(), format, tint, packed.data());
    SDL_UpdateTexture(texture.get(), nullptr, packed.data(), width * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    return texture;
}

PictureTextures::Entry* PictureTextures::entryFor(const Picture& picture) {
    if (picture.width() <= 0 || picture.height() <= 0 ||
        picture.pixels().size() != static_cast<std::size_t>(picture.width()) *
                                       static_cast<std::size_t>(picture.height()) * 4U) {
        return nullptr;
    }
    Entry& entry = entries_[&picture];
    if (entry.pixels != picture.pixels().data() || entry.width != picture.width() ||
        entry.height != picture.height() || entry.name != picture.name()) {
        entry = Entry{};
        entry.pixels = picture.pixels().data();
        entry.width = picture.width();
        entry.height = picture.height();
        entry.name = picture.name();
        entry.opaque = true;
        const auto& px = picture.pixels();
        for (std::size_t i = 3; i < px.size() && entry.opaque; i += 4) {
            entry.opaque = px[i] == 255;
        }
    }
    return &entry;
}

PictureTextures::Drawable PictureTextures::get(const Picture& picture, int width, int height,
                                               std::uint32_t tintRgb) {
    Entry* entry = entryFor(picture);
    if (entry == nullptr) {
        return {};
    }
    width = std::clamp(width, 1, kMaxTextureSide);
    height = std::clamp(height, 1, kMaxTextureSide);
    tintRgb &= kWhite;

    for (Variant& v : entry->variants) {
        if (v.width == width && v.height == height && v.tint == tintRgb) {
            v.lastUsed = frame_;
            return v.drawable(tintRgb, entry->opaque);
        }
    }
    if (entry->variants.size() < kMaxVariantsPerPicture) {
        if (TexturePtr texture = makeTexture(picture, entry->opaque, width, height, tintRgb)) {
            entry->variants.push_back(
                {width, height, tintRgb, std::move(texture), nextTextureId(), frame_});
            return entry->variants.back().drawable(tintRgb, entry->opaque);
        }
        return {};
    }
    // Many variants already (an animation): an untinted one of the nearest size, tinted and
    // scaled while drawing.
    Variant* best = nullptr;
    auto distance = [&](const Variant& v) {
        return std::abs(v.width - width) + std::abs(v.height - height);
    };
    for (Variant& v : entry->variants) {
        if (v.tint == kWhite && (best == nullptr || distance(v) < distance(*best))) {
            best = &v;
        }
    }
    if (best == nullptr) {
        // Make room with the variant used longest ago.
        auto oldest = std::min_element(
            entry->variants.begin(), entry->variants.end(),
            [](const Variant& a, const Variant& b) { return a.lastUsed < b.lastUsed; });
        TexturePtr texture = makeTexture(picture, entry->opaque, width, height, kWhite);
        if (!texture) {
            return {};
        }
        *oldest = Variant{width, height, kWhite, std::move(texture), nextTextureId(), frame_};
        best = &*oldest;
    }
    best->lastUsed = frame_;
    return best->drawable(tintRgb, entry->opaque);
}

bool PictureTextures::opaque(const Picture& picture) {
    const Entry* entry = entryFor(picture);
    return entry != nullptr && entry->opaque;
}

void PictureTextures::endFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        std::erase_if(it->second.variants,
                      [this](const Variant& v) { return frame_ - v.lastUsed > kKeepFrames; });
        it = it->second.variants.empty() ? entries_.erase(it) : std::next(it);
    }
}

std::size_t PictureTextures::textureCount() const {
    std::size_t n = 0;
    for (const auto& [key, entry] : entries_) {
        n += entry.variants.size();
    }
    return n;
}

}  // namespace engine::sdl
