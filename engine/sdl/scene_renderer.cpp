/*
 * Turns a scene into a list of draw ops in output pixels and paints as little of it as the output
 * allows. A draw plans the ops into ops_, compares them with shown_, the ops of the frame before,
 * and repaints either the whole output or the damaged rectangles, after which the two lists trade
 * places. An area is painted back to front, starting from the topmost op that hides it whole.
 * Where the canvas leaves space at its sides, the finished canvas is read back and its edges are
 * stretched over that space, so this step has to follow the painting.
 */
#include "engine/sdl/scene_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/sdl/texture_formats.hpp"
#include "engine/sdl/texture_id.hpp"

namespace engine::sdl {
namespace {

// Stays visible beside the canvas when fillBars cannot create its texture or read the edge pixels
// back.
constexpr SDL_Color kBars{12, 12, 18, 255};
constexpr SDL_Color kCanvasBackground{0, 0, 0, 255};

// A null renderer or a failed query counts as not keeping pixels, which leads to whole redraws.
bool outputKeepsPixels(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer != nullptr && SDL_GetRendererInfo(renderer, &info) == 0 &&
           (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Shared edges count as covered: {0,0,100,50} covers {60,10,40,40}, as 60+40 is 100 and 10+40 is
// 50, but a width of 41 would stick out.
bool covers(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// Whether the damage reaches the canvas' outermost columns or rows, which the bars repeat.
bool touchesEdge(const DamageTracker::Damage& damage, const SDL_Rect& canvas) {
    if (damage.whole) {
        return true;
    }
    // For a canvas {100,0,400,300}, the rectangle {499,10,1,1} touches the edge because 499+1
    // reaches 500, while {498,10,1,1} ends one pixel short of it.
    return std::any_of(damage.rects.begin(), damage.rects.end(), [&canvas](const SDL_Rect& r) {
        return r.x <= canvas.x || r.y <= canvas.y || r.x + r.w >= canvas.x + canvas.w ||
               r.y + r.h >= canvas.y + canvas.h;
    });
}

}  // namespace

// Reads pixels from the output, so the canvas must be painted already and the clip lifted.
void SceneRenderer::fillBars(const SDL_Rect& canvas, int outputWidth, int outputHeight) {
    // A window of another shape than the canvas shows the canvas' outermost column (or row)
    // stretched over the space beside it, so the background of the screen goes on to the
    // window's edges, as it does on a canvas made for that shape.
    const bool sideways = canvas.x > 0 || canvas.w < outputWidth;
    const int length = sideways ? canvas.h : canvas.w;
    if (length <= 0) {
        return;
    }
    // The texture is kept while the edge's length and direction stay the same; after a failed
    // creation the handle is null, so the next call tries again.
    if (!barTexture_ || barLength_ != length || barSideways_ != sideways) {
        barTexture_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                            SDL_TEXTUREACCESS_STREAMING, sideways ? 1 : length,
                                            sideways ? length : 1));
        barLength_ = length;
        barSideways_ = sideways;
    }
    if (!barTexture_) {
        return;
    }
    std::vector<Uint32> line(static_cast<std::size_t>(length));
    const auto fill = [&](const SDL_Rect& edge, const SDL_Rect& bar) {
        if (bar.w <= 0 || bar.h <= 0 ||
            SDL_RenderReadPixels(renderer_, &edge, SDL_PIXELFORMAT_ARGB8888, line.data(),
                                 edge.w * 4) != 0) {
            return;
        }
        // The copy below writes alpha unblended, so it is forced to 255 here: 0x00204060 becomes
        // 0xFF204060.
        for (Uint32& p : line) {
            p |= 0xFF000000U;
        }
        // Both bars share this texture: the second fill replaces the pixels once the first bar has
        // been copied.
        SDL_UpdateTexture(barTexture_.get(), nullptr, line.data(), (sideways ? 1 : length) * 4);
        SDL_SetTextureBlendMode(barTexture_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(barTexture_.get(), 255, 255, 255);
        SDL_SetTextureAlphaMod(barTexture_.get(), 255);
        SDL_RenderCopy(renderer_, barTexture_.get(), nullptr, &bar);
    };
    if (sideways) {
        // With a canvas {100,0,400,300} on a 600 wide output, the left bar is {0,0,100,300} and
        // the right one starts at 500 and is 600-100-400 = 100 wide.
        fill({canvas.x, canvas.y, 1, canvas.h}, {0, canvas.y, canvas.x, canvas.h});
        fill({canvas.x + canvas.w - 1, canvas.y, 1, canvas.h},
             {canvas.x + canvas.w, canvas.y, outputWidth - canvas.x - canvas.w, canvas.h});
    } else {
        fill({canvas.x, canvas.y, canvas.w, 1}, {canvas.x, 0, canvas.w, canvas.y});
        fill({canvas.x, canvas.y + canvas.h - 1, canvas.w, 1},
             {canvas.x, canvas.y + canvas.h, canvas.w, outputHeight - canvas.y - canvas.h});
    }
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, std::unique_ptr<TextRenderer> text)
    : renderer_(renderer),
      text_(std::move(text)),
      pictures_(renderer, textureFormatsFor(outputPixelFormat(renderer))),
      keepsPixels_(outputKeepsPixels(renderer)),
      partial_(keepsPixels_) {}

SceneRenderer::Redrawn SceneRenderer::draw(const Scene& scene, const CanvasView& view) {
    collectDrawList(scene, items_);
    ops_.clear();
    for (const DrawItem& item : items_) {
        // Set before the item is planned, because addOp cuts the item's ops to this clip.
        itemClipped_ = item.clipped;
        if (itemClipped_) {
            itemClip_ = pixelRect(item.clip, view);
        }
        switch (item.kind) {
            case DrawItem::Kind::Image:
                planImage(item, view);
                break;
            case DrawItem::Kind::Text:
                planText(item, view);
                break;
            case DrawItem::Kind::Particles:
                planParticles(item, view);
                break;
        }
    }

    const SDL_Rect canvas = pixelRect({0.0F, 0.0F, view.canvasWidth(), view.canvasHeight()}, view);
    // Ops are in output pixels, so the old and new lists compare meaningfully only if the canvas
    // lies at the same place on an output of the same size.
    const bool sameOutput = shownCanvas_.x == canvas.x && shownCanvas_.y == canvas.y &&
                            shownCanvas_.w == canvas.w && shownCanvas_.h == canvas.h &&
                            shownWidth_ == view.outputWidth() &&
                            shownHeight_ == view.outputHeight();
    const bool bars = canvas.x > 0 || canvas.y > 0 || canvas.w < view.outputWidth() ||
                      canvas.h < view.outputHeight();
    bool whole = !partial_ || !valid_ || !sameOutput || SDL_GetRenderTarget(renderer_) != nullptr;
    const DamageTracker::Damage* damage = nullptr;
    if (!whole) {
        // Needs shown_ to still hold the previous frame's ops, so it comes before the swap below.
        damage = &damage_.compare(shown_, ops_, canvas);
        // The bars continue the canvas' edges: a change there redraws them, and so everything.
        whole = bars && touchesEdge(*damage, canvas);
    }
    Redrawn redrawn;
    if (whole) {
        redrawn.whole = true;
        redrawn.pixels = static_cast<std::int64_t>(view.outputWidth()) * view.outputHeight();
        SDL_RenderSetClipRect(renderer_, nullptr);
        if (bars) {
            SDL_SetRenderDrawColor(renderer_, kBars.r, kBars.g, kBars.b, kBars.a);
            SDL_RenderClear(renderer_);  // the bars beside the canvas, until filled below
        }
        drawArea(canvas);
        if (bars) {
            // drawArea leaves its clip on the canvas, and the bars lie outside it: without this
            // they would be clipped away.
            SDL_RenderSetClipRect(renderer_, nullptr);
            fillBars(canvas, view.outputWidth(), view.outputHeight());
        }
    } else {
        redrawn.pixels = damage->pixels(canvas);
        if (damage->whole) {
            // Reached only when there are no bars, since touchesEdge turns whole damage into a
            // whole redraw otherwise. The span points at the member, equal to canvas here, because
            // one to the local would dangle after the return.
            redrawn.rects = std::span<const SDL_Rect>(&shownCanvas_, 1);
            drawArea(canvas);
        } else {
            redrawn.rects = damage->rects;
            for (const SDL_Rect& rect : damage->rects) {
                drawArea(rect);
            }
        }
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Records what is now on the output and hands the older list back to be cleared and refilled
    // by the next draw.
    std::swap(shown_, ops_);
    shownCanvas_ = canvas;
    shownWidth_ = view.outputWidth();
    shownHeight_ = view.outputHeight();
    valid_ = true;
    // Ends the frame after the painting, because ops hold plain texture pointers and the text
    // renderer's endFrame destroys blocks that have gone unused too long.
    pictures_.endFrame();
    if (text_) {
        text_->endFrame();
    }
    return redrawn;
}

void SceneRenderer::drawArea(const SDL_Rect& area) {
    if (area.w <= 0 || area.h <= 0) {
        return;
    }
    SDL_RenderSetClipRect(renderer_, &area);
    // Start with the last op that hides the whole area; what lies below it cannot show.
    std::size_t first = ops_.size();
    // With five ops of which index 2 hides the area, first goes from 5 to 3 and stops, and the
    // decrement below makes it 2. Reaching 0 means that no op hides the area, so the background is
    // filled in.
    while (first > 0 &&
           !(ops_[first - 1].hidesBelow() && covers(ops_[first - 1].visible(), area))) {
        --first;
    }
    if (first == 0) {
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, kCanvasBackground.r, kCanvasBackground.g,
                               kCanvasBackground.b, kCanvasBackground.a);
        SDL_RenderFillRect(renderer_, &area);
    } else {
        --first;
    }
    bool cut = false;  // the renderer's clip is narrower than the area
    for (std::size_t i = first; i < ops_.size(); ++i) {
        const DrawOp& op = ops_[i];
        const SDL_Rect visible = op.visible();
        if (SDL_HasIntersection(&visible, &area) == SDL_FALSE) {
            continue;
        }
        SDL_Rect clip = area;
        if (op.clipped) {
            SDL_IntersectRect(&area, &op.clip, &clip);
            SDL_RenderSetClipRect(renderer_, &clip);
            cut = true;
        } else if (cut) {
            // Puts the area's clip back only if an earlier op narrowed it; otherwise this op would
            // be cut by that op's clip.
            SDL_RenderSetClipRect(renderer_, &area);
            cut = false;
        }
        run(op, clip);
    }
}

void SceneRenderer::run(const DrawOp& op, const SDL_Rect& clip) {
    const SDL_Color& c = op.color;
    if (op.kind == DrawOp::Kind::Fill) {
        SDL_SetRenderDrawBlendMode(renderer_, op.blend);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRect(renderer_, &op.dst);
        return;
    }
    if (op.kind == DrawOp::Kind::Direct) {
        pictures_.drawDirect(*op.picture, op.dst, clip, op.color, op.blend);
        return;
    }
    // Colour, alpha and blend mode are stored in the texture, which several ops may share as
    // particles share the dot, so they are set again before each copy.
    SDL_SetTextureColorMod(op.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(op.texture, c.a);
    SDL_SetTextureBlendMode(op.texture, op.blend);
    if (op.scaled()) {
        // A source width of 0 stands for the whole texture.
        SDL_RenderCopy(renderer_, op.texture, op.src.w > 0 ? &op.src : nullptr, &op.dst);
        return;
    }
    SDL_Rect src{0, 0, 0, 0};
    SDL_Rect dst{0, 0, 0, 0};
    if (cutCopy(op, clip, src, dst)) {
        SDL_RenderCopy(renderer_, op.texture, &src, &dst);
    }
}

// Made on first use and then kept; if creation fails the result is null and the next call tries
// again.
SDL_Texture* SceneRenderer::dotTexture() {
    if (dot_) {
        return dot_.get();
    }
    // A white disc whose edge fades out, tinted per particle.
    std::vector<Uint32> pixels(static_cast<std::size_t>(kDotSize * kDotSize));
    const float r = kDotSize * 0.5F;
    for (int y = 0; y < kDotSize; ++y) {
        for (int x = 0; x < kDotSize; ++x) {
            // Distance of the pixel's centre from the disc's centre, as a share of the radius.
            // Alpha is full up to 0.6 and falls to 0 at the rim: 0.9 gives 0.25, stored as 64. The
            // corners lie beyond 1 and are clamped to 0.
            const float d = std::hypot(x + 0.5F - r, y + 0.5F - r) / r;
            const float a = std::clamp((1.0F - d) * 2.5F, 0.0F, 1.0F);
            // The colour stays white even where alpha is 0, so smoothing a scaled dot brings no
            // dark fringe into its edge.
            pixels[static_cast<std::size_t>(y * kDotSize + x)] =
                static_cast<Uint32>(std::lround(a * 255.0F)) << 24U | 0xFFFFFFU;
        }
    }
    dot_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                 kDotSize, kDotSize));
    if (dot_) {
        SDL_UpdateTexture(dot_.get(), nullptr, pixels.data(), kDotSize * 4);
        dotId_ = nextTextureId();
    }
    return dot_.get();
}

}  // namespace engine::sdl
