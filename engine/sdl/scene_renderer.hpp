#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/draw_list.hpp"
#include "engine/sdl/canvas_view.hpp"
#include "engine/sdl/damage_tracker.hpp"
#include "engine/sdl/draw_op.hpp"
#include "engine/sdl/picture_textures.hpp"
#include "engine/sdl/sdl_handles.hpp"
#include "engine/sdl/text_renderer.hpp"

namespace engine {
class Scene;
}

namespace engine::sdl {

// A canvas rectangle (y up) as whole output pixels (y down); edges are rounded separately so
// that rectangles sharing an edge on the canvas share it on screen.
SDL_Rect pixelRect(const Rect& r, const CanvasView& view);

// Draws a scene with an SDL renderer: its images (picture or plain colour, tint, scale, group
// opacity), text labels (alignment, line breaks, wrapping to the rectangle's width) and particle
// dots, back to front, inside the canvas area of the output; the bars around it stay dark.
// What lies below a RectMask is cut to the mask's clip.
// Text is rendered at the output's pixel size, so it is sharp on high-density displays.
//
// The scene becomes a list of draw ops (fills and texture copies in output pixels). On an
// output that keeps its pixels from one frame to the next (the software renderer's), a frame
// redraws only where its ops differ from the previous frame's (see DamageTracker); the result
// is the same as redrawing everything. Whatever an opaque op covers entirely is not drawn.
class SceneRenderer {
  public:
    // What one draw() redrew: the whole output, or these parts of it (none when nothing
    // changed; valid until the next draw).
    struct Redrawn {
        bool whole = false;
        std::span<const SDL_Rect> rects;
        std::int64_t pixels = 0;
    };

    // `text` may be null (no Korean font found): labels are then skipped.
    SceneRenderer(SDL_Renderer* renderer, std::unique_ptr<TextRenderer> text);

    // Draws the scene (what changed since the last draw, or everything); the caller presents
    // it when anything was redrawn.
    Redrawn draw(const Scene& scene, const CanvasView& view);
    // The next draw redraws everything (the output lost its pixels: resized, exposed).
    void invalidate() { valid_ = false; }
    // Redrawing only what changed: on by default where the output keeps its pixels.
    void setPartialRedraw(bool on) { partial_ = on && keepsPixels_; }
    bool partialRedraw() const { return partial_; }
    // Large opaque pictures (a window-sized background) kept as textures at their drawn size
    // instead of resized again at each redraw (see PictureTextures): faster redraws for a
    // texture as large as the window.
    void setKeepLargePictures(bool on) { pictures_.setKeepLargePictures(on); }
    // Makes ahead a band of `rows` rows of the texture `picture` is drawn with at width x height
    // pixels (see PictureTextures::prepare); true once all of it is made.
    bool preparePicture(const Picture& picture, int width, int height, int rows) {
        return pictures_.prepare(picture, width, height, rows);
    }
    // Keeping and adopting prepared textures' pixels (see PictureTextures).
    PictureTextures& pictures() { return pictures_; }

    std::size_t lastItemCount() const { return items_.size(); }
    TextRenderer* text() const { return text_.get(); }

  private:
    void planImage(const DrawItem& item, const CanvasView& view);
    void planText(const DrawItem& item, const CanvasView& view);
    void planParticles(const DrawItem& item, const CanvasView& view);
    // Adds a planned op, cut to the clip of the item being planned.
    void addOp(DrawOp op);
    void drawArea(const SDL_Rect& area);
    // One op, with `clip` the renderer's clip while it runs.
    void run(const DrawOp& op, const SDL_Rect& clip);
    SDL_Texture* dotTexture();
    // Fills the bars beside the canvas with its outermost pixels, stretched.
    void fillBars(const SDL_Rect& canvas, int outputWidth, int outputHeight);

    SDL_Renderer* renderer_;
    std::unique_ptr<TextRenderer> text_;
    PictureTextures pictures_;
    static constexpr int kDotSize = 64;
    TexturePtr dot_;
    std::uint64_t dotId_ = 0;
    std::vector<DrawItem> items_;
    bool itemClipped_ = false;
    SDL_Rect itemClip_{0, 0, 0, 0};
    std::vector<DrawOp> ops_;
    std::vector<DrawOp> shown_;  // the ops of the frame on the output
    DamageTracker damage_;
    bool keepsPixels_ = false;
    bool partial_ = false;
    bool valid_ = false;
    SDL_Rect shownCanvas_{0, 0, 0, 0};
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    TexturePtr barTexture_;  // one column (or row) of the canvas' edge
    int barLength_ = 0;
    bool barSideways_ = true;
};

}  // namespace engine::sdl
