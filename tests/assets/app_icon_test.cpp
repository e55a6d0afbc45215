#include "assets/app_icon.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

// Near the background's blue-violet, not a ball's colour.
bool isBackground(assets::RgbaImage::Pixel p) {
    return p.a == 255 && p.b > p.r + 20 && p.b > p.g + 20 && p.r + p.g + p.b < 450;
}

// The full-bleed icon a system cuts into its own shape: opaque to every edge (no margin that
// a mask would show as a frame) and the balls inside the middle circle of 80 % of the side, the
// part every mask keeps; the launcher icon keeps its transparent margin. At every size the page
// and the package draw.
TEST(AppIcon, TheFullBleedIconFillsItsSquareAndKeepsTheBallsInsideTheSafeCircle) {
    for (const int size : {180, 192, 512}) {
        const assets::RgbaImage icon = assets::makeFullBleedAppIcon(size);
        ASSERT_EQ(icon.width, size);
        ASSERT_EQ(icon.height, size);
        const float centre = static_cast<float>(size) / 2.f;
        const float safe = 0.4f * static_cast<float>(size);
        int ballPixels = 0;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const auto p = icon.at(x, y);
                ASSERT_EQ(p.a, 255) << size << ": " << x << "," << y;
                const float d = std::hypot(static_cast<float>(x) + 0.5f - centre,
                                           static_cast<float>(y) + 0.5f - centre);
                if (!isBackground(p)) {
                    ++ballPixels;
                    EXPECT_LT(d, safe) << size << ": a ball's pixel at " << x << "," << y;
                }
            }
        }
        // The balls are there (the blue one counts as background here; the other three cover
        // about a fifth of the square).
        EXPECT_GT(ballPixels, size * size / 8) << size;

        const assets::RgbaImage launcher = assets::makeAppIcon(size);
        EXPECT_EQ(launcher.at(0, 0).a, 0) << size;
    }
}

}  // namespace
