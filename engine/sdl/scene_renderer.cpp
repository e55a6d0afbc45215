#include "engine/sdl/scene_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/scene.hpp"
#include "engine/text_label.hpp"

namespace engine::sdl {
namespace {

constexpr SDL_Color kBars{12, 12, 18, 255};
constexpr int kDotSize = 64;

Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}

// A canvas rectangle (y up) as whole output pixels (y down); edges are rounded separately so
// that rectangles sharing an edge on the canvas share it on screen.
SDL_Rect pixelRect(const Rect& r, const CanvasView& view) {
    const long left = std::lround(view.toPixelX(r.x));
    const long right = std::lround(view.toPixelX(r.x + r.w));
    const long top = std::lround(view.toPixelY(r.y + r.h));
    const long bottom = std::lround(view.toPixelY(r.y));
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

void tint(SDL_Texture* texture, const Color& c) {
    SDL_SetTextureColorMod(texture, channel(c.r), channel(c.g), channel(c.b));
    SDL_SetTextureAlphaMod(texture, channel(c.a));
}

LineAlign lineAlign(HAlign a) {
    switch (a) {
        case HAlign::Left:
            return LineAlign::Left;
        case HAlign::Center:
            return LineAlign::Center;
        case HAlign::Right:
            return LineAlign::Right;
    }
    return LineAlign::Center;
}

}  // namespace

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::unique_ptr<TextRenderer> text)
    : renderer_(renderer), text_(std::move(text)), pictures_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SceneRenderer::draw(const Scene& scene, const CanvasView& view) {
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Rect canvas = pixelRect({0.0F, 0.0F, view.canvasWidth(), view.canvasHeight()}, view);
    if (canvas.x > 0 || canvas.y > 0 || canvas.w < view.outputWidth() ||
        canvas.h < view.outputHeight()) {
        SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
        SDL_RenderClear(renderer_);  // the bars beside the canvas
    }
    SDL_RenderSetClipRect(renderer_, &canvas);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderFillRect(renderer_, &canvas);

    collectDrawList(scene, items_);
    for (const DrawItem& item : items_) {
        switch (item.kind) {
            case DrawItem::Kind::Image:
                drawImage(item, view);
                break;
            case DrawItem::Kind::Text:
                drawText(item, view);
                break;
            case DrawItem::Kind::Particles:
                drawParticles(item, view);
                break;
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    pictures_.endFrame();
    if (text_) {
        text_->endFrame();
    }
}

void SceneRenderer::drawImage(const DrawItem& item, const CanvasView& view) {
    const SDL_Rect where = pixelRect(item.rect, view);
    if (where.w <= 0 || where.h <= 0 || item.color.a <= 0.0F) {
        return;
    }
    if (item.picture == nullptr) {
        SDL_SetRenderDrawColor(renderer_, channel(item.color.r), channel(item.color.g),
                               channel(item.color.b), channel(item.color.a));
        SDL_RenderFillRect(renderer_, &where);
        return;
    }
    const std::uint32_t rgb = static_cast<std::uint32_t>(channel(item.color.r)) << 16U |
                              static_cast<std::uint32_t>(channel(item.color.g)) << 8U |
                              channel(item.color.b);
    const PictureTextures::Drawable drawable = pictures_.get(*item.picture, where.w, where.h, rgb);
    if (drawable.texture == nullptr) {
        return;
    }
    if (drawable.tintBaked) {
        SDL_SetTextureColorMod(drawable.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(drawable.texture, channel(item.color.a));
    } else {
        tint(drawable.texture, item.color);
    }
    // An opaque picture drawn opaque needs no blending, which is most of a blit's cost.
    const bool opaque = item.color.a >= 1.0F && pictures_.opaque(*item.picture);
    SDL_SetTextureBlendMode(drawable.texture, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(renderer_, drawable.texture, nullptr, &where);
}

void SceneRenderer::drawText(const DrawItem& item, const CanvasView& view) {
    if (!text_ || item.text == nullptr || item.color.a <= 0.0F) {
        return;
    }
    const TextLabel& label = *item.text;
    // A scaled rectangle (a panel popping in) shows its text scaled with it: the block is
    // rendered at the unscaled size, which stays cached through the animation, and stretched.
    Vec2 scale{1.0F, 1.0F};
    if (const GameObject* object = label.gameObject(); object != nullptr && object->rect()) {
        scale = object->rect()->worldScale();
    }
    if (scale.x <= 0.0F || scale.y <= 0.0F) {
        return;
    }
    const SDL_Rect box = pixelRect(item.rect, view);
    const int pixelSize = static_cast<int>(std::lround(label.fontSize() * view.scale()));
    const int wrapWidth = static_cast<int>(std::lround(static_cast<float>(box.w) / scale.x));
    if (pixelSize < TextRenderer::kMinPixelSize || wrapWidth <= 0) {
        return;
    }
    const RenderedText* block =
        text_->render(label.text(), pixelSize, wrapWidth, lineAlign(label.horizontalAlign()));
    if (block == nullptr) {
        return;
    }
    const bool unscaled = scale.x == 1.0F && scale.y == 1.0F;
    const int w = unscaled ? block->width : static_cast<int>(std::lround(block->width * scale.x));
    const int h = unscaled ? block->height : static_cast<int>(std::lround(block->height * scale.y));
    int x = box.x;
    switch (label.horizontalAlign()) {
        case HAlign::Left:
            break;
        case HAlign::Center:
            x = box.x + (box.w - w) / 2;
            break;
        case HAlign::Right:
            x = box.x + box.w - w;
            break;
    }
    int y = box.y;
    switch (label.verticalAlign()) {
        case VAlign::Top:
            break;
        case VAlign::Middle:
            y = box.y + (box.h - h) / 2;
            break;
        case VAlign::Bottom:
            y = box.y + box.h - h;
            break;
    }
    tint(block->texture, item.color);
    const SDL_Rect where{x, y, w, h};
    SDL_RenderCopy(renderer_, block->texture, nullptr, &where);
}

SDL_Texture* SceneRenderer::dotTexture() {
    if (dot_) {
        return dot_.get();
    }
    // A white disc whose edge fades out, tinted per particle.
    std::vector<Uint32> pixels(static_cast<std::size_t>(kDotSize * kDotSize));
    const float r = kDotSize * 0.5F;
    for (int y = 0; y < kDotSize; ++y) {
        for (int x = 0; x < kDotSize; ++x) {
            const float d = std::hypot(x + 0.5F - r, y + 0.5F - r) / r;
            const float a = std::clamp((1.0F - d) * 2.5F, 0.0F, 1.0F);
            pixels[static_cast<std::size_t>(y * kDotSize + x)] =
                static_cast<Uint32>(std::lround(a * 255.0F)) << 24U | 0xFFFFFFU;
        }
    }
    dot_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 kDotSize, kDotSize));
    if (dot_) {
        SDL_UpdateTexture(dot_.get(), nullptr, pixels.data(), kDotSize * 4);
        SDL_SetTextureBlendMode(dot_.get(), SDL_BLENDMODE_BLEND);
    }
    return dot_.get();
}

void SceneRenderer::drawParticles(const DrawItem& item, const CanvasView& view) {
    if (item.particles == nullptr) {
        return;
    }
    SDL_Texture* dot = dotTexture();
    if (dot == nullptr) {
        return;
    }
    const Vec2 origin = item.particles->origin();
    for (const Particle& p : item.particles->particles()) {
        const float size = p.size;
        if (size <= 0.0F) {
            continue;
        }
        Color c = p.color * item.color;
        c.a *= item.opacity;
        if (c.a <= 0.0F) {
            continue;
        }
        const Rect r{origin.x + p.position.x - size * 0.5F, origin.y + p.position.y - size * 0.5F,
                     size, size};
        const SDL_Rect where = pixelRect(r, view);
        if (where.w <= 0 || where.h <= 0) {
            continue;
        }
        tint(dot, c);
        SDL_RenderCopy(renderer_, dot, nullptr, &where);
    }
}

}  // namespace engine::sdl
