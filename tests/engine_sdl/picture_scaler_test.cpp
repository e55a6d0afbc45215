#include "engine/sdl/picture_scaler.hpp"

#include <gtest/gtest.h>

namespace engine::sdl {
namespace {

std::vector<std::uint8_t> filled(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                 std::uint8_t a) {
    std::vector<std::uint8_t> px;
    for (int i = 0; i < w * h; ++i) {
        // One push per channel: g++ 12 misreads an insert of an initializer list here as an
        // overflow (-Wstringop-overflow).
        for (const std::uint8_t channel : {r, g, b, a}) {
            px.push_back(channel);
        }
    }
    return px;
}

TEST(PictureScaler, KeepsAFlatColourFlatAtAnySize) {
    const auto src = filled(7, 5, 200, 100, 50, 255);
    for (auto [w, h] : {std::pair{3, 2}, std::pair{7, 5}, std::pair{20, 13}, std::pair{1, 1}}) {
        const auto out = resizeRgba(src, 7, 5, w, h);
        ASSERT_EQ(out.size(), static_cast<std::size_t>(w * h * 4));
        for (std::size_t i = 0; i < out.size(); i += 4) {
            EXPECT_EQ(out[i], 200);
            EXPECT_EQ(out[i + 1], 100);
            EXPECT_EQ(out[i + 2], 50);
            EXPECT_EQ(out[i + 3], 255);
        }
    }
}

TEST(PictureScaler, ShrinkingAveragesAndTransparentPixelsLendNoColour) {
    // A 2x1 picture: opaque red beside fully transparent *green*; halved it must stay red,
    // half transparent, not turn brown.
    std::vector<std::uint8_t> src = {255, 0, 0, 255, 0, 255, 0, 0};
    const auto out = resizeRgba(src, 2, 1, 1, 1);
    ASSERT_EQ(out.size(), 4U);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 0);
    EXPECT_NEAR(out[3], 128, 1);

    // Black and white stripes average to grey.
    std::vector<std::uint8_t> stripes;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t v = i % 2 == 0 ? 0 : 255;
        stripes.insert(stripes.end(), {v, v, v, 255});
    }
    const auto grey = resizeRgba(stripes, 8, 1, 2, 1);
    EXPECT_NEAR(grey[0], 128, 1);
    EXPECT_NEAR(grey[4], 128, 1);
}

TEST(PictureScaler, RefusesMismatchedInput) {
    EXPECT_TRUE(resizeRgba({1, 2, 3}, 1, 1, 2, 2).empty());
    EXPECT_TRUE(resizeRgba(filled(2, 2, 0, 0, 0, 0), 2, 2, 0, 3).empty());
    EXPECT_TRUE(resizeRgba(filled(2, 2, 0, 0, 0, 0), 2, -2, 3, 3).empty());
}

}  // namespace
}  // namespace engine::sdl
