#pragma once

#include <memory>
#include <vector>

#include "engine/draw_list.hpp"
#include "engine/sdl/canvas_view.hpp"
#include "engine/sdl/picture_textures.hpp"
#include "engine/sdl/sdl_handles.hpp"
#include "engine/sdl/text_renderer.hpp"

namespace engine {
class Scene;
}

namespace engine::sdl {

// Draws a scene with an SDL renderer: its images (picture or plain colour, tint, scale, group
// opacity), text labels (alignment, line breaks, wrapping to the rectangle's width) and particle
// dots, back to front, inside the canvas area of the output; the bars around it stay dark.
// Text is rendered at the output's pixel size, so it is sharp on high-density displays.
class SceneRenderer {
  public:
    // `text` may be null (no Korean font found): labels are then skipped.
    SceneRenderer(SDL_Renderer* renderer, std::unique_ptr<TextRenderer> text);

    // Clears the output and draws the scene; the caller presents it.
    void draw(const Scene& scene, const CanvasView& view);

    std::size_t lastItemCount() const { return items_.size(); }
    TextRenderer* text() const { return text_.get(); }

  private:
    void drawImage(const DrawItem& item, const CanvasView& view);
    void drawText(const DrawItem& item, const CanvasView& view);
    void drawParticles(const DrawItem& item, const CanvasView& view);
    SDL_Texture* dotTexture();

    SDL_Renderer* renderer_;
    std::unique_ptr<TextRenderer> text_;
    PictureTextures pictures_;
    TexturePtr dot_;
    std::vector<DrawItem> items_;
};

}  // namespace engine::sdl
