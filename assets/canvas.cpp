/*
 * A painting surface that keeps float pixels with the colour already multiplied by alpha, which
 * makes layering a plain weighted sum. Signed distances become coverage, coverage scales the
 * paint's alpha, and blending adds the result to what is there. Export divides the alpha out
 * again, rounds to bytes and then fills in the colour of transparent pixels along the edges.
 */
#include "assets/canvas.hpp"

#include "assets/rounding.hpp"

#include <cmath>

namespace assets {

// Negative sides become 0 and give an empty buffer. The sides are widened before multiplying, so
// the product is not computed in int. Pixels start fully transparent.
Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4, 0.f) {}

// Rounds outwards and limits the result to the canvas; the upper ends are exclusive. A box from
// 2.3 to 5.1 gives 2 to 6, pixels 2 through 5, and one wholly outside gives an empty span. The
// margin makes room for edges that reach past the box.
Canvas::Span Canvas::clip(Box b, float margin) const {
    const auto lo = [](float v, int limit) {
        return std::clamp(static_cast<int>(std::floor(v)), 0, limit);
    };
    const auto hi = [](float v, int limit) {
        return std::clamp(static_cast<int>(std::ceil(v)), 0, limit);
    };
    b = b.grown(margin);
    return {lo(b.x0, width_), lo(b.y0, height_), hi(b.x1, width_), hi(b.y1, height_)};
}

// The distance is negative inside the shape. With softness the edge fades smoothly from -softness
// to +softness; without it the ramp is one unit wide, full at -0.5 and gone at 0.5. Either way a
// point on the outline gets one half.
float Canvas::coverage(float d, float softness) {
    if (softness > 0.f) {
        const float t = std::clamp((d + softness) / (2.f * softness), 0.f, 1.f);
        return 1.f - t * t * (3.f - 2.f * t);
    }
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// Lays the colour over the pixel; c has straight alpha and is multiplied here. Half-opaque paint
// on an opaque pixel gives alpha 0.5 + 1 * 0.5 = 1. Coordinates are not checked, so callers must
// clip first.
void Canvas::blend(int x, int y, Color c, float amount) {
    float* px = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float a = std::clamp(c.a * amount, 0.f, 1.f);
    const float keep = 1.f - a;
    px[0] = c.r * a + px[0] * keep;
    px[1] = c.g * a + px[1] * keep;
    px[2] = c.b * a + px[2] * keep;
    px[3] = a + px[3] * keep;
}

void Canvas::cut(int x, int y, float amount) {
    float* px = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    const float keep = 1.f - std::clamp(amount, 0.f, 1.f);
    // Scaling all four channels alike keeps the colour to alpha ratio, so what remains only gets
    // more transparent.
    for (int i = 0; i < 4; ++i) {
        px[i] *= keep;
    }
}

// Copies without scaling. x and y may be negative, since pixels falling outside are skipped, and
// the tint multiplies each channel, including alpha.
void Canvas::draw(const RgbaImage& image, int x, int y, Color tint) {
    for (int iy = 0; iy < image.height; ++iy) {
        const int cy = y + iy;
        if (cy < 0 || cy >= height_) {
            continue;
        }
        for (int ix = 0; ix < image.width; ++ix) {
            const int cx = x + ix;
            if (cx < 0 || cx >= width_) {
                continue;
            }
            const RgbaImage::Pixel p = image.at(ix, iy);
            if (p.a == 0) {
                continue;
            }
            const Color c{p.r / 255.f * tint.r, p.g / 255.f * tint.g, p.b / 255.f * tint.b,
                          p.a / 255.f * tint.a};
            blend(cx, cy, c, 1.f);
        }
    }
}

RgbaImage Canvas::toImage() const {
    RgbaImage img;
    img.width = width_;
    img.height = height_;
    img.pixels.resize(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); i += 4) {
        const float a = pixels_[i + 3];
        // Such an alpha would round to 0, and dividing by it could mean dividing by zero, so the
        // pixel becomes transparent white.
        if (a * 255.f < 0.5f) {
            img.pixels[i] = img.pixels[i + 1] = img.pixels[i + 2] = 255;
            img.pixels[i + 3] = 0;
            continue;
        }
        // Undoes the multiplication: a stored 0.25 at alpha 0.5 is a colour of 0.5.
        img.pixels[i] = unitToByte(pixels_[i] / a);
        img.pixels[i + 1] = unitToByte(pixels_[i + 1] / a);
        img.pixels[i + 2] = unitToByte(pixels_[i + 2] / a);
        img.pixels[i + 3] = unitToByte(a);
    }
    // Has to wait until the whole picture is written, as it reads neighbours on all sides.
    bleedEdges(img);
    return img;
}

void Canvas::bleedEdges(RgbaImage& img) {
    // A transparent pixel next to a visible one takes the mean colour of its visible
    // neighbours, so that scaling with straight-alpha filtering shows no light or dark fringe.
    // Transparent pixels farther away stay white. Only transparent pixels change, and only
    // visible ones are read, so the picture is its own source.
    const std::vector<std::uint8_t>& src = img.pixels;
    const int w = img.width;
    const int h = img.height;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
            if (src[i + 3] != 0) {
                continue;
            }
            int sum[3] = {0, 0, 0};
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) {
                        continue;
                    }
                    const std::size_t j = (static_cast<std::size_t>(ny) * w + nx) * 4;
                    // Also skips the pixel itself, which is transparent. Visible neighbours count
                    // equally, however faint.
                    if (src[j + 3] != 0) {
                        sum[0] += src[j];
                        sum[1] += src[j + 1];
                        sum[2] += src[j + 2];
                        ++n;
                    }
                }
            }
            if (n > 0) {
                for (int c = 0; c < 3; ++c) {
                    // Adding n / 2 rounds to the nearest value: a sum of 301 over 2 neighbours
                    // gives 151. Alpha stays 0.
                    img.pixels[i + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
                }
            }
        }
    }
}

}  // namespace assets
