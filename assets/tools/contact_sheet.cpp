/*
 * Pastes pictures in rows onto one opaque sheet with a vertical gradient. A first pass records
 * positions, because the sheet's height is known once the last row is; then the background is
 * painted and each picture blended over it. The image pointers are borrowed and must not be null.
 */
#include "assets/tools/contact_sheet.hpp"

#include <algorithm>

#include "assets/palette.hpp"

namespace assets::tools {
namespace {

constexpr int kGap = 16;

void put(RgbaImage& sheet, const RgbaImage& img, int ox, int oy) {
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const int sx = ox + x;
            const int sy = oy + y;
            // Cuts off what falls outside the sheet, such as the right side of a picture wider
            // than it.
            if (sx < 0 || sy < 0 || sx >= sheet.width || sy >= sheet.height) {
                continue;
            }
            const RgbaImage::Pixel p = img.at(x, y);
            std::uint8_t* d = &sheet.pixels[(static_cast<std::size_t>(sy) * sheet.width + sx) * 4];
            const int a = p.a;
            // Blends over an opaque pixel, with 127 added for rounding: 200 over 100 at alpha 128
            // gives 38427 / 255 = 150. The sheet's alpha stays 255.
            d[0] = static_cast<std::uint8_t>((p.r * a + d[0] * (255 - a) + 127) / 255);
            d[1] = static_cast<std::uint8_t>((p.g * a + d[1] * (255 - a) + 127) / 255);
            d[2] = static_cast<std::uint8_t>((p.b * a + d[2] * (255 - a) + 127) / 255);
        }
    }
}

}  // namespace

RgbaImage contactSheet(const std::vector<NamedImage>& pictures, int width) {
    // Lay the pictures out in rows first, to know the height.
    struct Place {
        const RgbaImage* img;
        int x, y;
    };
    std::vector<Place> places;
    int x = kGap;
    int y = kGap;
    int rowHeight = 0;
    for (const NamedImage& p : pictures) {
        // With width 200, a second 80 pixel picture would need 112 + 80 + 16 = 208, so it wraps.
        // The test on x keeps an oversized picture from leaving an empty row behind.
        if (x + p.image->width + kGap > width && x > kGap) {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        places.push_back({p.image, x, y});
        x += p.image->width + kGap;
        rowHeight = std::max(rowHeight, p.image->height);
    }
    // With no pictures this is 16 + 0 + 16 = 32.
    const int height = y + rowHeight + kGap;

    RgbaImage sheet;
    sheet.width = width;
    sheet.height = height;
    sheet.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
        const Color c = mix(palette::kBackgroundTop, palette::kBackgroundBottom,
                            static_cast<float>(row) / static_cast<float>(std::max(height - 1, 1)));
        for (int col = 0; col < width; ++col) {
            std::uint8_t* d = &sheet.pixels[(static_cast<std::size_t>(row) * width + col) * 4];
            d[0] = static_cast<std::uint8_t>(c.r * 255.f + 0.5f);
            d[1] = static_cast<std::uint8_t>(c.g * 255.f + 0.5f);
            d[2] = static_cast<std::uint8_t>(c.b * 255.f + 0.5f);
            d[3] = 255;
        }
    }
    for (const Place& p : places) {
        put(sheet, *p.img, p.x, p.y);
    }
    return sheet;
}

}  // namespace assets::tools
