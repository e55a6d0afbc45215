/*
 * Checks the drawn ball pictures by measuring their pixels instead of comparing them with stored
 * images. A mask of the same size tells which pixels of a ball belong to its mark, so mark and
 * body can be averaged apart. The body colours are then compared pairwise under normal and
 * simulated colour-blind vision, the marks by their contrast with the body and by how much their
 * shapes overlap. A last test draws everything twice to show that the result does not vary.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "assets/balls.hpp"
#include "assets/contrast.hpp"
#include "tests/assets/color_science.hpp"

namespace {

using assets::kBallColorCount;
using assets::RgbaImage;

// Mean colour of the fully opaque pixels of a picture where `mask` is (or is not) set.
struct Regions {
    assets::Color mark;
    assets::Color body;
    // Zero when no pixel qualified; the matching colour is then black and says nothing about the
    // picture.
    int markPixels = 0;
    int bodyPixels = 0;
};

// Averages the ball's opaque pixels in two groups, by the mask's alpha at the same position. Both
// images must therefore have the same size.
Regions splitByMark(const RgbaImage& ball, const RgbaImage& mask) {
    double m[3] = {0, 0, 0};
    double b[3] = {0, 0, 0};
    Regions r;
    for (int y = 0; y < ball.height; ++y) {
        for (int x = 0; x < ball.width; ++x) {
            const RgbaImage::Pixel p = ball.at(x, y);
            // The soft rim is skipped, since its partly clear pixels are not full samples of the
            // ball's colour.
            if (p.a < 255) {
                continue;
            }
            const int cover = mask.at(x, y).a;
            // Pixels the mask covers only in part fall in neither group: they blend mark and body
            // and would pull both means towards each other.
            if (cover == 255) {
                m[0] += p.r, m[1] += p.g, m[2] += p.b;
                ++r.markPixels;
            } else if (cover == 0) {
                b[0] += p.r, b[1] += p.g, b[2] += p.b;
                ++r.bodyPixels;
            }
        }
    }
    const auto mean = [](const double* s, int n) {
        // Turns a sum of bytes into a mean from 0 to 1. Two pixels with red 255 and 51 give 306 /
        // (255 * 2) = 0.6. With no pixels the factor is 0, which avoids a division by zero.
        const double k = n > 0 ? 1.0 / (255.0 * n) : 0.0;
        return assets::Color{static_cast<float>(s[0] * k), static_cast<float>(s[1] * k),
                             static_cast<float>(s[2] * k), 1.f};
    };
    r.mark = mean(m, r.markPixels);
    r.body = mean(b, r.bodyPixels);
    return r;
}

// Gives the share of the picture that is filled, counting a half-clear pixel as half. Alpha is the
// fourth byte of each pixel, hence the start at 3 and the step of 4. A disc touching all four
// edges would give pi / 4, about 0.785. The picture must not be empty, as its area is the divisor.
double coverage(const RgbaImage& img) {
    double sum = 0.0;
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
        sum += img.pixels[i] / 255.0;
    }
    return sum / (static_cast<double>(img.width) * img.height);
}

TEST(BallPictures, AreRoundOpaqueBallsAtAnySizeAndNothingForUnknownColours) {
    for (const int size : {24, 64, assets::kBallPictureSize, 256}) {
        for (int c = 0; c < kBallColorCount; ++c) {
            SCOPED_TRACE(testing::Message() << "size " << size << " colour " << c);
            const RgbaImage img = assets::makeBallPicture(c, size);
            ASSERT_EQ(img.width, size);
            ASSERT_EQ(img.height, size);
            ASSERT_EQ(img.pixels.size(), static_cast<std::size_t>(size) * size * 4);
            EXPECT_EQ(img.at(size / 2, size / 3).a, 255) << "the body is opaque";
            EXPECT_EQ(img.at(0, 0).a, 0) << "corners stay clear";
            EXPECT_EQ(img.at(size - 1, 0).a, 0);
            // A ball fills roughly a circle of most of the picture, whatever the size.
            EXPECT_NEAR(coverage(img), 0.70, 0.08);
        }
    }
    // -1 and kBallColorCount lie just outside the valid colours on either side. They give an empty
    // picture, as does a size of 0.
    EXPECT_EQ(assets::makeBallPicture(-1).width, 0);
    EXPECT_EQ(assets::makeBallPicture(kBallColorCount).pixels.size(), 0u);
    EXPECT_EQ(assets::makeBallPicture(0, 0).width, 0);
}

TEST(BallPictures, ColoursStayApartForNormalAndColourBlindVision) {
    std::vector<assets::Color> bodies;
    for (int c = 0; c < kBallColorCount; ++c) {
        // Only the body is kept, so the colours have to differ without help from the marks.
        bodies.push_back(splitByMark(assets::makeBallPicture(c), assets::makeBallMarkMask(c)).body);
    }
    struct Case {
        colortest::Vision vision;
        // The smallest Lab colour difference allowed between two bodies under this kind of vision.
        double least;
    };
    // Normal vision must see clearly different hues; dichromats must still see a difference
    // in every pair, the marks doing the rest.
    for (const Case& k :
         {Case{colortest::Vision::Normal, 35.0}, Case{colortest::Vision::Protan, 12.0},
          Case{colortest::Vision::Deutan, 12.0}, Case{colortest::Vision::Tritan, 12.0}}) {
        for (int i = 0; i < kBallColorCount; ++i) {
            // Starting at i + 1 takes each pair once and never compares a colour with itself.
            for (int j = i + 1; j < kBallColorCount; ++j) {
                // The vision is simulated on both colours first and the distance taken afterwards
                // in Lab, where it follows how different colours look.
                const double d =
                    colortest::deltaE(colortest::toLab(colortest::simulate(
                                          bodies[static_cast<std::size_t>(i)], k.vision)),
                                      colortest::toLab(colortest::simulate(
                                          bodies[static_cast<std::size_t>(j)], k.vision)));
                EXPECT_GT(d, k.least)
                    << "colours " << i << " and " << j << ", vision " << static_cast<int>(k.vision);
            }
        }
    }
}

TEST(BallPictures, EveryColourCarriesItsOwnClearlyVisibleMark) {
    std::vector<RgbaImage> masks;
    for (int c = 0; c < kBallColorCount; ++c) {
        masks.push_back(assets::makeBallMarkMask(c));
        const Regions r = splitByMark(assets::makeBallPicture(c), masks.back());
        SCOPED_TRACE(testing::Message() << "colour " << c);
        // The mark is a real part of the ball and stands out from it as non-text graphics must.
        EXPECT_GT(r.markPixels, assets::kBallPictureSize * assets::kBallPictureSize / 40);
        EXPECT_GE(assets::contrastRatio(r.mark, r.body), 3.0);
    }
    // No two marks have nearly the same shape: they overlap by well under their union.
    for (int i = 0; i < kBallColorCount; ++i) {
        for (int j = i + 1; j < kBallColorCount; ++j) {
            int both = 0;
            int either = 0;
            const RgbaImage& a = masks[static_cast<std::size_t>(i)];
            const RgbaImage& b = masks[static_cast<std::size_t>(j)];
            // One index walks both masks, which works because they were made at the same default
            // size.
            for (std::size_t k = 3; k < a.pixels.size(); k += 4) {
                // Half cover or more counts as inside, which gives the soft edges a definite side.
                const bool inA = a.pixels[k] >= 128;
                const bool inB = b.pixels[k] >= 128;
                both += inA && inB;
                either += inA || inB;
            }
            // Equal shapes give 1.0 and separate ones 0; 300 shared pixels out of 500 give 0.6 and
            // pass. Without the cast, integer division would turn each ratio below 1 into 0.
            EXPECT_LT(static_cast<double>(both) / either, 0.75) << "marks " << i << " and " << j;
        }
    }
}

TEST(BallPictures, AreTheSameEveryTime) {
    const std::vector<RgbaImage> first = assets::makeBallPictures();
    const std::vector<RgbaImage> second = assets::makeBallPictures();
    // Stops here if the set is incomplete, since the loop would pass on an empty list.
    ASSERT_EQ(first.size(), static_cast<std::size_t>(kBallColorCount));
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].pixels, second[i].pixels) << "colour " << i;
    }
}

}  // namespace
