// How the scene's draw items become draw ops: the SceneRenderer's planning half.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include "engine/game_object.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/sdl/picture_slices.hpp"
#include "engine/sdl/scene_renderer.hpp"
#include "engine/text_label.hpp"

namespace engine::sdl {
namespace {

// Clamping first keeps a value such as 1.2 at 255 instead of wrapping round; 0.5 gives 127.5 and
// rounds to 128.
Uint8 channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0F, 1.0F) * 255.0F));
}

SDL_Color rgba(const Color& c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

// A copy of a texture of width x height pixels into dst, modulated by color.
DrawOp copyOf(SDL_Texture* texture, std::uint64_t id, int width, int height, const SDL_Rect& dst,
              SDL_Color color) {
    // The blend mode is left at DrawOp's default; planImage() sets its own afterwards.
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    op.dst = dst;
    op.color = color;
    op.texture = texture;
    op.textureId = id;
    op.textureWidth = width;
    op.textureHeight = height;
    return op;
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

// Rounds the edges, not the size, so that neighbours sharing an edge meet without a gap or
// overlap: pixel edges 0, 10.4 and 20.8 become 0, 10 and 21, giving widths of 10 and 11. The top
// comes from r.y + r.h because canvas y grows upwards.
SDL_Rect pixelRect(const Rect& r, const CanvasView& view) {
    const long left = std::lround(view.toPixelX(r.x));
    const long right = std::lround(view.toPixelX(r.x + r.w));
    const long top = std::lround(view.toPixelY(r.y + r.h));
    const long bottom = std::lround(view.toPixelY(r.y));
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// The planners send their ops through here, so itemClipped_ and itemClip_ must already describe
// the current item.
void SceneRenderer::addOp(DrawOp op) {
    if (!itemClipped_) {
        ops_.push_back(op);
        return;
    }
    SDL_Rect inside{0, 0, 0, 0};
    if (SDL_IntersectRect(&op.dst, &itemClip_, &inside) == SDL_FALSE) {
        return;  // wholly outside its mask
    }
    // Only an op that sticks out of the mask carries a clip. Its dst stays whole, because
    // shrinking it would squeeze the entire source into the visible part.
    if (SDL_RectEquals(&inside, &op.dst) == SDL_FALSE) {
        op.clipped = true;
        op.clip = itemClip_;
    }
    ops_.push_back(op);
}

void SceneRenderer::planImage(const DrawItem& item, const CanvasView& view) {
    const SDL_Rect where = pixelRect(item.rect, view);
    const SDL_Color color = rgba(item.color);
    if (where.w <= 0 || where.h <= 0 || color.a == 0) {
        return;
    }
    if (item.picture == nullptr) {
        DrawOp op;
        op.dst = where;
        op.color = color;
        // An opaque colour is a plain fill; blending it would cost many times more.
        op.blend = color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        addOp(op);
        return;
    }
    const std::uint32_t rgb = static_cast<std::uint32_t>(color.r) << 16U |
                              static_cast<std::uint32_t>(color.g) << 8U | color.b;
    const PictureTextures::Drawable drawable = pictures_.get(*item.picture, where.w, where.h, rgb);
    // An opaque picture drawn opaque needs no blending, which is most of a blit's cost.
    const SDL_BlendMode blend =
        color.a == 255 && drawable.opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
    if (drawable.direct) {
        DrawOp op;
        op.kind = DrawOp::Kind::Direct;
        op.blend = blend;
        op.dst = where;
        op.color = color;
        op.textureId = drawable.id;
        op.textureWidth = where.w;
        op.textureHeight = where.h;
        op.picture = item.picture;
        addOp(op);
        return;
    }
    if (drawable.texture == nullptr) {
        return;
    }
    DrawOp op = copyOf(drawable.texture, drawable.id, drawable.width, drawable.height, where,
                       drawable.tintBaked ? SDL_Color{255, 255, 255, color.a} : color);
    op.blend = blend;
    if (!drawable.sliced) {
        addOp(op);
        return;
    }
    // Corners, edges and middle, each from its stored pixels.
    const SliceSpans columns = sliceSpans(where.w, drawable.width);
    const SliceSpans rows = sliceSpans(where.h, drawable.height);
    for (int r = 0; r < rows.count; ++r) {
        const SliceSpan& row = rows.spans[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns.count; ++c) {
            const SliceSpan& column = columns.spans[static_cast<std::size_t>(c)];
            op.src = {column.src, row.src, column.srcSize, row.srcSize};
            op.dst = {where.x + column.dst, where.y + row.dst, column.dstSize, row.dstSize};
            addOp(op);
        }
    }
}

void SceneRenderer::planText(const DrawItem& item, const CanvasView& view) {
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
    scale = scale * item.scale;
    if (scale.x <= 0.0F || scale.y <= 0.0F) {
        return;
    }
    const SDL_Rect box = pixelRect(item.rect, view);
    int pixelSize = static_cast<int>(std::lround(label.fontSize() * view.scale()));
    const int wrapWidth = static_cast<int>(std::lround(static_cast<float>(box.w) / scale.x));
    const int wrapHeight = static_cast<int>(std::lround(static_cast<float>(box.h) / scale.y));
    if (pixelSize < TextRenderer::kMinPixelSize || wrapWidth <= 0) {
        return;
    }
    const RenderedText* block =
        text_->render(label.text(), pixelSize, wrapWidth, lineAlign(label.horizontalAlign()));
    // A text that does not fit its rectangle even wrapped (a longer translation) is drawn
    // smaller until it does, down to the smallest size the renderer makes. One line may stand
    // out of a rectangle drawn tight around its letters; more lines than the rectangle holds
    // may not. Each size is rendered once and cached like any other.
    const auto overflows = [&](const RenderedText& b) {
        return b.width > wrapWidth ||
               (b.height > wrapHeight && b.height > text_->lineHeight(pixelSize));
    };
    while (block != nullptr && overflows(*block) && pixelSize > TextRenderer::kMinPixelSize) {
        pixelSize = std::max(TextRenderer::kMinPixelSize, pixelSize * 9 / 10);
        block =
            text_->render(label.text(), pixelSize, wrapWidth, lineAlign(label.horizontalAlign()));
    }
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
    if (w <= 0 || h <= 0) {
        return;
    }
    // The outline: the glyphs copied in its colour around their place, eight ways, under the
    // text itself.
    if (const int ring = static_cast<int>(std::lround(label.outlineWidth() * view.scale()));
        ring > 0) {
        Color outline = label.outlineColor();
        outline.a *= item.color.a;
        const SDL_Color colour = rgba(outline);
        const int diagonal = std::max(1, static_cast<int>(std::lround(ring * 0.7071F)));
        const std::array<std::pair<int, int>, 8> offsets = {{{-ring, 0},
                                                             {ring, 0},
                                                             {0, -ring},
                                                             {0, ring},
                                                             {-diagonal, -diagonal},
                                                             {diagonal, -diagonal},
                                                             {-diagonal, diagonal},
                                                             {diagonal, diagonal}}};
        for (const auto& [dx, dy] : offsets) {
            addOp(copyOf(block->texture, block->id, block->width, block->height,
                         {x + dx, y + dy, w, h}, colour));
        }
    }
    addOp(copyOf(block->texture, block->id, block->width, block->height, {x, y, w, h},
                 rgba(item.color)));
}

void SceneRenderer::planParticles(const DrawItem& item, const CanvasView& view) {
    if (item.particles == nullptr) {
        return;
    }
    // One dot texture serves all the particles, each colouring and scaling it through its own op.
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
        // Opacity comes on top of both colours' alpha: 0.5 * 0.8 with an opacity of 0.5 gives 0.2,
        // or 51 of 255.
        c.a *= item.opacity;
        const SDL_Color color = rgba(c);
        if (color.a == 0) {
            continue;
        }
        // Positions are relative to the effect's origin and mark the particle's centre: size 8 at
        // x 10 covers 6 to 14.
        const Rect r{origin.x + p.position.x - size * 0.5F, origin.y + p.position.y - size * 0.5F,
                     size, size};
        const SDL_Rect where = pixelRect(r, view);
        if (where.w > 0 && where.h > 0) {
            addOp(copyOf(dot, dotId_, kDotSize, kDotSize, where, color));
        }
    }
}

}  // namespace engine::sdl
