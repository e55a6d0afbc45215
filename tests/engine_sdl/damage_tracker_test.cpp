/*
 * Checks which rectangles must be redrawn when one list of draw operations replaces another. A
 * test alters a copy of a base frame, has the tracker compare both within a fixed area, and
 * examines the damage, which is either the whole area or a set of rectangles. Damage has to cover
 * every pixel that may look different, yet stay close to the change and inside the area. The
 * result is a reference, so each test finishes with it before comparing again.
 */
#include "engine/sdl/damage_tracker.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace engine::sdl {
namespace {

// Does not start at the origin, so mixing up area and window coordinates would show. It spans x
// from 10 to 330 and y from 20 to 500, ends excluded.
constexpr SDL_Rect kArea{10, 20, 320, 480};

DrawOp fill(int x, int y, int w, int h, Uint8 shade = 200) {
    DrawOp op;
    op.dst = {x, y, w, h};
    op.color = {shade, shade, shade, 255};
    op.blend = SDL_BLENDMODE_NONE;
    return op;
}

// The texture is square with side textureSize. When that equals w and h the copy is unscaled; any
// other size makes it a scaled one, which the tracker treats differently.
DrawOp copy(int x, int y, int w, int h, std::uint64_t id, int textureSize) {
    DrawOp op;
    op.kind = DrawOp::Kind::Copy;
    op.dst = {x, y, w, h};
    op.textureId = id;
    op.textureWidth = textureSize;
    op.textureHeight = textureSize;
    return op;
}

bool inside(const SDL_Rect& outer, const SDL_Rect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

bool covered(const DamageTracker::Damage& d, int x, int y) {
    // Whole damage counts as covering any point, whatever the rectangles hold, so tests that care
    // about tight damage check whole separately.
    if (d.whole) {
        return true;
    }
    for (const SDL_Rect& r : d.rects) {
        if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
            return true;
        }
    }
    return false;
}

// Every pixel of `r` (inside the area) is in the damage.
bool coveredWhole(const DamageTracker::Damage& d, const SDL_Rect& r) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) {
            if (!covered(d, x, y)) {
                return false;
            }
        }
    }
    return true;
}

class DamageTrackerTest : public ::testing::Test {
  protected:
    // A background and a row of small boxes, as a board of balls over a backdrop.
    void SetUp() override {
        frame_.push_back(fill(10, 20, 320, 480, 30));
        for (int i = 0; i < 8; ++i) {
            // The box at index i becomes operation i + 1, after the background, with its left edge
            // at 20 + 36 * i. Operation 3 is thus the box at x = 92, the place the first case
            // below expects.
            frame_.push_back(copy(20 + i * 36, 300, 32, 32, 100 + i, 32));
        }
    }

    const DamageTracker::Damage& compare(const std::vector<DrawOp>& after) {
        return tracker_.compare(frame_, after, kArea);
    }

    DamageTracker tracker_;
    std::vector<DrawOp> frame_;
};

TEST_F(DamageTrackerTest, TheSameOpsDamageNothing) {
    const auto& d = compare(frame_);
    EXPECT_FALSE(d.whole);
    EXPECT_TRUE(d.rects.empty());
    EXPECT_EQ(d.pixels(kArea), 0);
}

TEST_F(DamageTrackerTest, ChangesDamageTheOldAndTheNewPlaceAndLittleElse) {
    struct Case {
        const char* what;
        void (*change)(std::vector<DrawOp>&);
        std::vector<SDL_Rect> mustCover;
    };
    // Each case changes one operation and lists the places that must be redrawn; a moved box
    // counts at both its old and its new place. Removing operation 5 shifts all later ones by an
    // index although they look the same, so they must not count as changed.
    const std::vector<Case> cases = {
        {"a box moves down",
         [](std::vector<DrawOp>& ops) { ops[3].dst.y += 5; },
         {{92, 300, 32, 32}, {92, 305, 32, 32}}},
        {"a box is gone",
         [](std::vector<DrawOp>& ops) { ops.erase(ops.begin() + 5); },
         {{164, 300, 32, 32}}},
        {"a box is added on top",
         [](std::vector<DrawOp>& ops) { ops.push_back(fill(40, 100, 50, 20, 90)); },
         {{40, 100, 50, 20}}},
        {"a box is tinted",
         [](std::vector<DrawOp>& ops) { ops[1].color.g = 10; },
         {{20, 300, 32, 32}}},
        {"a box shows another texture",
         [](std::vector<DrawOp>& ops) { ops[8].textureId = 999; },
         {{272, 300, 32, 32}}},
        {"a box fades",
         [](std::vector<DrawOp>& ops) { ops[2].color.a = 128; },
         {{56, 300, 32, 32}}},
    };
    for (const Case& c : cases) {
        std::vector<DrawOp> after = frame_;
        c.change(after);
        const auto& d = compare(after);
        ASSERT_FALSE(d.whole) << c.what;
        ASSERT_FALSE(d.rects.empty()) << c.what;
        for (const SDL_Rect& r : c.mustCover) {
            EXPECT_TRUE(coveredWhole(d, r)) << c.what;
        }
        for (const SDL_Rect& r : d.rects) {
            EXPECT_TRUE(inside(kArea, r)) << c.what;
        }
        // Tiles round the damage up, but it stays near the change.
        std::int64_t changed = 0;
        for (const SDL_Rect& r : c.mustCover) {
            changed += static_cast<std::int64_t>(r.w) * r.h;
        }
        // For a single 32 x 32 box this allows 4 * 1024 + 1024 = 5120 pixels, a small part of the
        // area's 153600.
        EXPECT_LE(d.pixels(kArea), 4 * changed + 4 * 16 * 16) << c.what;
        EXPECT_FALSE(covered(d, 320, 480)) << c.what << ": a far corner is not redrawn";
    }
}

TEST_F(DamageTrackerTest, OverlappingOpsThatSwapPlacesAreDamaged) {
    frame_.push_back(copy(100, 100, 40, 40, 7, 40));
    frame_.push_back(copy(120, 110, 40, 40, 8, 40));
    std::vector<DrawOp> after = frame_;
    // Both lists hold the same operations and only their order differs, so comparing them without
    // regard to order would find nothing.
    std::swap(after[after.size() - 1], after[after.size() - 2]);
    const auto& d = compare(after);
    // The boxes share x from 120 to 140 and y from 110 to 140; only there does the swap change
    // what is on top.
    EXPECT_TRUE(coveredWhole(d, {120, 110, 20, 30})) << "where they overlap, the order shows";
}

TEST_F(DamageTrackerTest, ABigChangeRedrawsEverything) {
    std::vector<DrawOp> after = frame_;
    // One shade of difference is enough, since this operation covers the full area.
    after[0].color.r = 31;  // the background
    EXPECT_TRUE(compare(after).whole);
}

TEST_F(DamageTrackerTest, OpsOutsideTheAreaCountForNothing) {
    std::vector<DrawOp> after = frame_;
    after.push_back(fill(400, 20, 30, 30));  // right of the area
    after.push_back(fill(0, 0, 5, 5));       // above and left of it
    EXPECT_TRUE(compare(after).rects.empty());

    after = frame_;
    after.push_back(fill(300, 490, 100, 100));  // across the lower-right corner
    const auto& d = compare(after);
    ASSERT_FALSE(d.rects.empty());
    for (const SDL_Rect& r : d.rects) {
        EXPECT_TRUE(inside(kArea, r));
    }
    // Only 30 x 10 pixels of the new box lie inside the area, which ends at x = 330 and y = 500.
    EXPECT_TRUE(coveredWhole(d, {300, 490, 30, 10}));
}

TEST_F(DamageTrackerTest, AScaledCopyIsNeverCutByTheDamagesEdge) {
    // A 64-pixel texture drawn at 60 x 60 across a small change and across the tile grid.
    frame_.push_back(copy(150, 150, 60, 60, 50, 64));
    std::vector<DrawOp> after = frame_;
    after.push_back(fill(140, 140, 12, 12, 250));  // touches the copy's upper-left corner
    after.push_back(fill(205, 205, 12, 12, 250));  // and its lower-right one, far apart
    const auto& d = compare(after);
    ASSERT_FALSE(d.whole);
    int holding = 0;
    for (const SDL_Rect& r : d.rects) {
        // True when the rectangle overlaps the copy, which spans 150 to 210 in both directions;
        // merely sharing an edge does not count.
        const bool touches = r.x < 210 && r.x + r.w > 150 && r.y < 210 && r.y + r.h > 150;
        if (touches) {
            // Drawing part of a scaled copy can sample the texture differently from drawing it
            // whole and leave a seam, so a rectangle that touches it must contain all of it.
            EXPECT_TRUE(inside(r, {150, 150, 60, 60})) << "a part of the copy would be cut";
            ++holding;
        }
    }
    // The two changes lie at opposite corners, but both pull in the entire copy, so they must end
    // up in one rectangle.
    EXPECT_EQ(holding, 1);
    EXPECT_TRUE(coveredWhole(d, {140, 140, 12, 12}));
    EXPECT_TRUE(coveredWhole(d, {205, 205, 12, 12}));

    // The same copy unscaled may be cut.
    frame_.back().textureWidth = 60;
    frame_.back().textureHeight = 60;
    after = frame_;
    after.push_back(fill(140, 140, 12, 12, 250));
    EXPECT_FALSE(coveredWhole(compare(after), {150, 150, 60, 60}));
}

TEST_F(DamageTrackerTest, AColumnFallingIsOneNarrowRectangle) {
    std::vector<DrawOp> before = {fill(10, 20, 320, 480, 30)};
    for (int row = 0; row < 10; ++row) {
        // Boxes 36 high stand 40 apart, leaving gaps of 4 rows. A fall of 6 carries each across
        // the gap into the next one's old place, so the damage runs on without a break.
        before.push_back(copy(100, 40 + row * 40, 36, 36, 7, 36));
    }
    std::vector<DrawOp> after = before;
    for (std::size_t i = 1; i < after.size(); ++i) {
        after[i].dst.y += 6;
    }
    const auto& d = tracker_.compare(before, after, kArea);
    ASSERT_EQ(d.rects.size(), 1U);
    EXPECT_TRUE(coveredWhole(d, {100, 40, 36, 406}));
    // Rounding out to the tile grid may add at most one tile on each side.
    EXPECT_LE(d.rects[0].w, 36 + 2 * DamageTracker::kTile);
}

}  // namespace
}  // namespace engine::sdl
