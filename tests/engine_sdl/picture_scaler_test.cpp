#include "engine/sdl/picture_scaler.hpp"

#include <gtest/gtest.h>

#include <algorithm>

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

// Any part of a resize, made on its own, has exactly the pixels of that part of the whole.
TEST(PictureScaler, APartIsExactlyThatPartOfTheWholeResize) {
    // Every pixel its own colour and opacity, some of them transparent.
    constexpr int kW = 23;
    constexpr int kH = 17;
    std::vector<std::uint8_t> src;
    for (int i = 0; i < kW * kH; ++i) {
        for (const int channel : {i * 7, i * 13 + 50, 255 - i, i % 5 == 0 ? 0 : 90 + i % 160}) {
            src.push_back(static_cast<std::uint8_t>(channel % 256));
        }
    }
    struct Case {
        int w, h;
        PixelArea area;
    };
    const Case cases[] = {
        {46, 34, {0, 0, 46, 34}},   // twice the size, whole
        {46, 34, {13, 7, 9, 20}},   // twice the size, a middle part with odd edges
        {46, 34, {45, 33, 1, 1}},   // the last pixel
        {31, 40, {0, 21, 31, 19}},  // grown by odd ratios, the lower rows
        {9, 6, {2, 1, 5, 4}},       // shrunk
        {kW, kH, {5, 5, 10, 3}},    // its own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.area.x << ","
                                          << c.area.y << " " << c.area.w << "x" << c.area.h);
        std::vector<std::uint8_t> whole;
        resizeRgbaRows(
            kW, kH, c.w, c.h,
            [&](int y) { return src.data() + static_cast<std::size_t>(y) * kW * 4; },
            [&](int, const std::uint8_t* row) { whole.insert(whole.end(), row, row + c.w * 4); });
        int rows = 0;
        int lastAsked = -1;
        const bool made = resizeRgbaArea(
            kW, kH, c.w, c.h, c.area,
            [&](int y) {
                EXPECT_GT(y, lastAsked);
                lastAsked = y;
                return src.data() + static_cast<std::size_t>(y) * kW * 4;
            },
            [&](int y, const std::uint8_t* pixels) {
                ASSERT_EQ(y, c.area.y + rows++);
                const std::uint8_t* expected =
                    whole.data() + (static_cast<std::size_t>(y) * c.w + c.area.x) * 4;
                EXPECT_TRUE(std::equal(pixels, pixels + c.area.w * 4, expected)) << "row " << y;
            });
        EXPECT_TRUE(made);
        EXPECT_EQ(rows, c.area.h);
    }
    // Nothing for a part outside the output.
    for (const PixelArea outside : {PixelArea{40, 0, 7, 3}, PixelArea{0, -1, 3, 3},
                                    PixelArea{0, 0, 0, 3}, PixelArea{0, 30, 3, 5}}) {
        EXPECT_FALSE(resizeRgbaArea(
            kW, kH, 46, 34, outside, [&](int) { return src.data(); },
            [](int, const std::uint8_t*) { ADD_FAILURE() << "a row of nothing"; }));
    }
}

TEST(PictureScaler, RefusesMismatchedInput) {
    EXPECT_TRUE(resizeRgba({1, 2, 3}, 1, 1, 2, 2).empty());
    EXPECT_TRUE(resizeRgba(filled(2, 2, 0, 0, 0, 0), 2, 2, 0, 3).empty());
    EXPECT_TRUE(resizeRgba(filled(2, 2, 0, 0, 0, 0), 2, -2, 3, 3).empty());
}

}  // namespace
}  // namespace engine::sdl
