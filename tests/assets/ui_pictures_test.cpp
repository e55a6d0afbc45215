/*
 * Generates the game's pictures and checks them by their pixels. The Pictures tests share one
 * read-only set and look at sizes, names, transparency, tinting and whether pictures differ, while
 * some draw extra copies at other sizes to compare the share of area covered. The Surfaces tests
 * draw rectangles, shadows and particles directly and probe chosen pixels whose alpha follows from
 * the geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "assets/badges.hpp"
#include "assets/catalog.hpp"
#include "assets/icons.hpp"
#include "assets/surfaces.hpp"
#include "common/modes.hpp"

namespace {

using assets::Icon;
using assets::RgbaImage;

// Mean alpha from 0 to 1, read from the fourth byte of each RGBA pixel. Two pixels, one opaque and
// one clear, give 0.5. A picture without pixels gives 0 instead of dividing by zero.
double coverage(const RgbaImage& img) {
    double sum = 0.0;
    for (std::size_t i = 3; i < img.pixels.size(); i += 4) {
        sum += img.pixels[i] / 255.0;
    }
    return img.pixels.empty() ? 0.0 : sum / (static_cast<double>(img.width) * img.height);
}

// Made once per test program: every test here only reads them.
class Pictures : public testing::Test {
  protected:
    static const assets::AssetSet& pictures() {
        // GoogleTest builds a new fixture object for each test, so the set is a function-local
        // static: the lambda fills it on the first call and later fixtures just point at it.
        static const assets::AssetSet set = [] {
            assets::AssetSet s;
            assets::generatePictures(s);
            return s;
        }();
        return set;
    }
    const assets::AssetSet* set_ = &pictures();
};

TEST_F(Pictures, EveryPictureIsWellFormedAndNamedOnce) {
    std::set<std::string> names;
    for (const assets::NamedImage& p : set_->namedPictures()) {
        SCOPED_TRACE(p.name);
        // insert reports false in second when the name is already in the set.
        EXPECT_TRUE(names.insert(p.name).second) << "name used twice";
        ASSERT_GT(p.image->width, 0);
        ASSERT_GT(p.image->height, 0);
        ASSERT_EQ(p.image->pixels.size(),
                  static_cast<std::size_t>(p.image->width) * p.image->height * 4);
        EXPECT_GT(coverage(*p.image), 0.02) << "something is drawn";
    }
    EXPECT_EQ(set_->balls.size(), 6u);
    EXPECT_EQ(set_->modeBadges.size(), 4u);
    EXPECT_EQ(set_->icons.size(), static_cast<std::size_t>(assets::kIconCount));
    EXPECT_EQ(set_->background.width, assets::kBackgroundWidth);
    EXPECT_EQ(set_->background.height, assets::kBackgroundHeight);
    // Holds only if each alpha byte is 255: one pixel at 254 lowers the mean by far more than the
    // few rounding units this comparison allows.
    EXPECT_DOUBLE_EQ(coverage(set_->background), 1.0) << "the background is fully opaque";
}

TEST_F(Pictures, IconsAreDistinctAndGlyphsArePureWhiteForTinting) {
    for (int i = 0; i < assets::kIconCount; ++i) {
        const auto icon = static_cast<Icon>(i);
        // Icons are stored in the order of the enum, so the enum value doubles as the index.
        const RgbaImage& img = set_->icons[static_cast<std::size_t>(i)];
        SCOPED_TRACE(std::string(assets::iconName(icon)));
        ASSERT_EQ(img.width, assets::isGlyph(icon) ? assets::kIconSize : assets::kItemIconSize);
        ASSERT_EQ(img.width, img.height);
        EXPECT_EQ(img.at(0, 0).a, 0) << "icons leave their corners clear";
        if (assets::isGlyph(icon)) {
            bool allWhite = true;
            for (std::size_t k = 0; k < img.pixels.size(); k += 4) {
                // Fully clear pixels may hold any colour. Partly covered edge pixels must be white
                // too, or the edges would take a different shade from the tint.
                if (img.pixels[k + 3] > 0 && (img.pixels[k] != 255 || img.pixels[k + 1] != 255 ||
                                              img.pixels[k + 2] != 255)) {
                    allWhite = false;
                }
            }
            EXPECT_TRUE(allWhite) << "a tinted glyph must take exactly the tint colour";
        }
        // Comparing with earlier icons only covers each pair once and never an icon with itself.
        for (int j = 0; j < i; ++j) {
            EXPECT_NE(img.pixels, set_->icons[static_cast<std::size_t>(j)].pixels)
                << "same picture as " << assets::iconName(static_cast<Icon>(j));
        }
    }
    // Count is one past the last icon, so it yields an empty picture and an empty name.
    EXPECT_EQ(assets::makeIcon(Icon::Count, 64).width, 0);
    EXPECT_TRUE(assets::iconName(Icon::Count).empty());
}

TEST_F(Pictures, ShapesKeepTheirProportionsAtEverySize) {
    // Geometry is in fractions of the side: a picture at another size covers the same share.
    for (int i = 0; i < assets::kIconCount; ++i) {
        const auto icon = static_cast<Icon>(i);
        SCOPED_TRACE(std::string(assets::iconName(icon)));
        const double small = coverage(assets::makeIcon(icon, 48));
        const double large = coverage(assets::makeIcon(icon, 192));
        // The tolerance is a tenth of the larger picture's coverage plus a fixed 0.01 that still
        // leaves some room for thin shapes. At a coverage of 0.30 the small one may differ by
        // 0.04.
        EXPECT_NEAR(small, large, 0.1 * large + 0.01);
    }
    for (const modes::ModeInfo& mode : modes::all()) {
        // The mode's number is the index into the stored badges, so the numbers must stay below
        // the badge count.
        EXPECT_NEAR(coverage(assets::makeModeBadge(mode, 64)),
                    coverage(set_->modeBadges[static_cast<std::size_t>(mode.number)]), 0.05);
    }
}

TEST_F(Pictures, ModeBadgesDifferAndUnknownModesGiveNothing) {
    for (std::size_t i = 0; i < set_->modeBadges.size(); ++i) {
        EXPECT_EQ(set_->modeBadges[i].width, assets::kBadgeSize);
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(set_->modeBadges[i].pixels, set_->modeBadges[j].pixels);
        }
    }
    EXPECT_EQ(assets::makeModeBadge(-1).width, 0);
    // Numbers start at 0, so the number of modes is the first invalid one.
    EXPECT_EQ(assets::makeModeBadge(static_cast<int>(modes::all().size())).width, 0);
}

TEST(Surfaces, RoundedRectanglesHaveRoundCornersStraightEdgesAndAnyRadius) {
    const RgbaImage r = assets::makeRoundedRect(200, 100, 30.f);
    ASSERT_EQ(r.width, 200);
    ASSERT_EQ(r.height, 100);
    EXPECT_EQ(r.at(0, 0).a, 0) << "outside the rounded corner";
    // The corner's circle is centred at (30, 30). The middle of this pixel is about 34.6 away,
    // beyond the radius of 30, so it stays clear.
    EXPECT_EQ(r.at(5, 5).a, 0);
    EXPECT_EQ(r.at(30, 0).a, 255) << "the straight edge starts where the corner ends";
    EXPECT_EQ(r.at(0, 50).a, 255);
    EXPECT_EQ(r.at(100, 50).a, 255);
    EXPECT_EQ(r.at(100, 50).r, 255) << "white, to be tinted";
    // Along the diagonal into the corner, coverage rises through partly covered pixels: the
    // edge is antialiased.
    int partial = 0;
    // The arc crosses the diagonal near 8.8, so 16 pixels run from clear to covered.
    for (int k = 0; k < 16; ++k) {
        const int a = r.at(k, k).a;
        partial += a > 0 && a < 255;
        // At k = 0 the index is held at 0 and the pixel is compared with itself.
        EXPECT_GE(a, r.at(std::max(k - 1, 0), std::max(k - 1, 0)).a);
    }
    EXPECT_GT(partial, 0);
    // A radius larger than half the height gives a pill, not a broken shape.
    const RgbaImage pill = assets::makeRoundedRect(200, 100, 500.f);
    EXPECT_EQ(pill.at(100, 0).a, 255);
    EXPECT_EQ(pill.at(1, 50).a, 255);
    EXPECT_EQ(pill.at(5, 5).a, 0);
    EXPECT_EQ(assets::makeRoundedRect(0, 10, 2.f).width, 0);
}

TEST(Surfaces, ShadowIsWiderThanItsRectangleAndFadesOut) {
    const RgbaImage s = assets::makeShadow(100, 60, 10.f, 12.f);
    // The blur of 12 adds a margin on each side: 100 + 24 by 60 + 24. The rectangle therefore
    // starts at (12, 12) and its middle is (62, 42).
    ASSERT_EQ(s.width, 124);
    ASSERT_EQ(s.height, 84);
    EXPECT_EQ(s.at(0, 0).a, 0);
    EXPECT_GT(s.at(62, 42).a, 100) << "dark in the middle";
    // Row 2 lies in the margin, 10 pixels above the rectangle, and row 20 is 8 pixels inside it.
    EXPECT_LT(s.at(62, 2).a, s.at(62, 20).a) << "lighter towards the edge";
    EXPECT_EQ(s.at(62, 42).r, 0) << "black";
}

TEST(Surfaces, ParticlesAreBrightInTheMiddleAndClearAtTheEdge) {
    for (const RgbaImage& p : {assets::makeSoftCircle(64), assets::makeSparkle(64)}) {
        EXPECT_GT(p.at(32, 32).a, 200);
        EXPECT_EQ(p.at(0, 32).a, 0);
        EXPECT_EQ(p.at(0, 0).a, 0);
    }
    const RgbaImage ring = assets::makeRingParticle(128);
    EXPECT_EQ(ring.at(64, 64).a, 0) << "a ring is open in the middle";
    // The probe is 51 pixels right of the middle, about 0.8 of the 64 pixels to the edge, where
    // the ring must be nearly opaque.
    EXPECT_GT(ring.at(64 + 51, 64).a, 200);
}

}  // namespace
