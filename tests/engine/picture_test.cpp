// Pictures kept stretched: a small stored picture whose middle row and column stand for the
// alike rows and columns of the full one.
#include "engine/picture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace engine {
namespace {

// A stored picture whose every pixel tells where it came from: red is the column, green the row.
std::vector<std::uint8_t> numbered(int width, int height) {
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels.insert(pixels.end(),
                          {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 200});
        }
    }
    return pixels;
}

TEST(Picture, AStretchedPictureRepeatsItsMiddleRowAndColumn) {
    // 5 x 3 stored, 9 x 6 shown: columns 0 1 2 2 2 2 2 3 4, rows 0 1 1 1 1 2.
    const Picture picture(9, 6, 5, 3, numbered(5, 3), "stretched");
    EXPECT_TRUE(picture.stretched());
    EXPECT_EQ(picture.width(), 9);
    EXPECT_EQ(picture.height(), 6);
    EXPECT_EQ(picture.pixels().size(), 5U * 3U * 4U);
    const std::vector<std::uint8_t> full = picture.expanded();
    ASSERT_EQ(full.size(), 9U * 6U * 4U);
    const int columns[9] = {0, 1, 2, 2, 2, 2, 2, 3, 4};
    const int rows[6] = {0, 1, 1, 1, 1, 2};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 9; ++x) {
            const std::uint8_t* p = &full[(static_cast<std::size_t>(y) * 9 + x) * 4];
            EXPECT_EQ(p[0], columns[x]) << x << "," << y;
            EXPECT_EQ(p[1], rows[y]) << x << "," << y;
            EXPECT_EQ(p[2], 7);
            EXPECT_EQ(p[3], 200);
        }
    }
}

TEST(Picture, OneAxisMayBeStretchedAloneAndAPlainPictureExpandsToItself) {
    const Picture wide(6, 2, 3, 2, numbered(3, 2));
    const std::vector<std::uint8_t> full = wide.expanded();
    ASSERT_EQ(full.size(), 6U * 2U * 4U);
    const int columns[6] = {0, 1, 1, 1, 1, 2};
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(full[(static_cast<std::size_t>(y) * 6 + x) * 4], columns[x]);
            EXPECT_EQ(full[(static_cast<std::size_t>(y) * 6 + x) * 4 + 1], y);
        }
    }
    const Picture plain(3, 2, numbered(3, 2));
    EXPECT_FALSE(plain.stretched());
    EXPECT_EQ(plain.expanded(), plain.pixels());
}

TEST(Picture, StoredPixelsMustMatchTheStoredSizeAndFitTheFullOne) {
    EXPECT_THROW(Picture(4, 4, 2, 2, numbered(2, 3)), std::invalid_argument);
    EXPECT_THROW(Picture(4, 4, 5, 2, numbered(5, 2)), std::invalid_argument);
    EXPECT_THROW(Picture(4, 4, 0, 0, {}), std::invalid_argument);
    EXPECT_NO_THROW(Picture(0, 0, 0, 0, {}));
    // Shared stored pixels are checked alike, and must be there.
    const auto shared = std::make_shared<const std::vector<std::uint8_t>>(2U * 2U * 4U, 7);
    EXPECT_THROW(Picture(Picture::Sharing{}, shared, 4, 4, 2, 3), std::invalid_argument);
    EXPECT_THROW(Picture(Picture::Sharing{}, nullptr, 4, 4, 2, 2), std::invalid_argument);
    const Picture a(Picture::Sharing{}, shared, 4, 4, 2, 2);
    const Picture b(Picture::Sharing{}, shared, 6, 3, 2, 2);
    EXPECT_EQ(a.pixels().data(), b.pixels().data());
    EXPECT_EQ(b.expanded().size(), 6U * 3U * 4U);
}

}  // namespace
}  // namespace engine
