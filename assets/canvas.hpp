#pragma once

#include <vector>

#include "assets/color.hpp"
#include "assets/geometry.hpp"
#include "assets/image.hpp"
#include "assets/paint.hpp"

namespace assets {

// A drawing surface in premultiplied floating-point RGBA. Shapes are given as signed distance
// functions (see sdf.hpp) and drawn antialiased by turning the distance at each pixel centre
// into coverage; a softness widens that edge into a blur, which makes shadows and glows.
class Canvas {
  public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

    // Draws `paint` over the canvas where `distance` is inside, limited to `bounds`.
    template <class Distance>
    void fill(Box bounds, Distance&& distance, const Paint& paint, float softness = 0.f,
              float opacity = 1.f);

    // Removes what lies inside the shape (destination-out), to punch holes.
    template <class Distance>
    void erase(Box bounds, Distance&& distance, float softness = 0.f);

    // Draws a picture with its top left corner at (x, y), its colours multiplied by `tint`.
    void draw(const RgbaImage& image, int x, int y, Color tint = {1.f, 1.f, 1.f, 1.f});

    // Straight 8-bit RGBA, rounded to nearest.
    RgbaImage toImage() const;

  private:
    struct Span {
        int x0, y0, x1, y1;
    };
    Span clip(Box bounds, float margin) const;
    static float coverage(float distance, float softness);
    void blend(int x, int y, Color c, float amount);
    void cut(int x, int y, float amount);
    static void bleedEdges(RgbaImage& img);

    int width_;
    int height_;
    std::vector<float> pixels_;  // premultiplied r, g, b, a
};

template <class Distance>
void Canvas::fill(Box bounds, Distance&& distance, const Paint& paint, float softness,
                  float opacity) {
    const Span s = clip(bounds, softness + 1.f);
    for (int y = s.y0; y < s.y1; ++y) {
        for (int x = s.x0; x < s.x1; ++x) {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float c = coverage(distance(p), softness) * opacity;
            if (c > 0.f) {
                blend(x, y, paint.at(p), c);
            }
        }
    }
}

template <class Distance>
void Canvas::erase(Box bounds, Distance&& distance, float softness) {
    const Span s = clip(bounds, softness + 1.f);
    for (int y = s.y0; y < s.y1; ++y) {
        for (int x = s.x0; x < s.x1; ++x) {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            const float c = coverage(distance(p), softness);
            if (c > 0.f) {
                cut(x, y, c);
            }
        }
    }
}

}  // namespace assets
