/*
 * Checks how a LayoutRect's anchors, pivot, size delta, anchored position and local scale become a
 * world placement, and that the placement stays right when anything above it changes. The tests
 * build small trees in a HeadlessRunner's scene, change settings and read the results back. Fixed
 * numbers cover the basic arithmetic and the order of cache changes. Twin trees compare two ways
 * of changing parent, and a long pseudo-random run compares cached reads with a recursive
 * calculation that uses no cache. Many checks depend on when a placement is first read, so the
 * order of reads and changes matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/headless_runner.hpp"
#include "engine/layout_rect.hpp"
#include "tests/support/log_capture.hpp"

namespace {

using engine::Rect;
using engine::Vec2;

// One row of the table: the settings given to a child rectangle and the results they must produce.
// The fields are filled by position in the aggregate initialisers below, so reordering them would
// silently change the meaning of rows whose types still match.
struct LayoutCase {
    const char* name;
    // The size delta is added to the size of the anchor box, so it is the whole size when both
    // anchors coincide and a margin when they are apart: -20 across a 1000 wide box leaves 980.
    Vec2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect expected;  // on a 1000 x 500 parent at the canvas origin
    // offsetMin runs from the lower anchor point to the rectangle's lower corner, offsetMax from
    // the upper anchor point to its upper corner. In the stretched row the right edge is at 990
    // against an anchor at 1000, hence -10.
    Vec2 offsetMin, offsetMax;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name in failure
    // messages; without it the parameter would be shown as raw bytes.
    friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class LayoutTable : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, WorldRectAndOffsetsFollowAnchorsPivotAndSize) {
    const LayoutCase& c = GetParam();
    engine::HeadlessRunner run;
    auto& parent = run.scene().createRoot("Parent");
    auto& parentRect = parent.addComponent<engine::LayoutRect>();
    // Anchors and pivot at zero put the parent's lower corner on the canvas origin, so the child's
    // expected world coordinates are also its coordinates within the parent.
    parentRect.setAnchors({0, 0}, {0, 0});
    parentRect.setPivot({0, 0});
    parentRect.setSizeDelta({1000, 500});
    auto& rect = parent.createChild("Child").addComponent<engine::LayoutRect>();
    rect.setAnchors(c.anchorMin, c.anchorMax);
    rect.setPivot(c.pivot);
    rect.setSizeDelta(c.sizeDelta);
    rect.setAnchoredPosition(c.anchoredPosition);

    // For horizontalBand the anchor box spans y from 0.2 * 500 = 100 to 0.8 * 500 = 400, so the
    // height is 300 with no size delta. The pivot is at the bottom edge and is moved up by 10,
    // which gives y = 110.
    EXPECT_EQ(rect.worldRect(), c.expected);
    EXPECT_EQ(rect.offsetMin(), c.offsetMin);
    EXPECT_EQ(rect.offsetMax(), c.offsetMax);
    // Corners relative to the anchor box give the same rectangle.
    const Vec2 boxMin = Vec2{1000, 500} * c.anchorMin;
    // In horizontalBand the box starts at (0, 100), and adding offsetMin (0, 10) gives the corner
    // (0, 110). This ties the offsets to the world rectangle instead of only to the table.
    EXPECT_EQ(rect.worldRect().min(), boxMin + c.offsetMin);
}

// The rows cover coinciding anchors at the centre and at two opposite corners, anchors stretched
// on both axes, and a band stretched on both axes with its pivot on an edge.
INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable,
                         testing::Values(LayoutCase{"centred",
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {0.5f, 0.5f},
                                                    {100, 50},
                                                    {0, 0},
                                                    {450, 225, 100, 50},
                                                    {-50, -25},
                                                    {50, 25}},
                                         LayoutCase{"lowerLeftPivotOffset",
                                                    {0, 0},
                                                    {0, 0},
                                                    {0, 0},
                                                    {100, 50},
                                                    {30, 40},
                                                    {30, 40, 100, 50},
                                                    {30, 40},
                                                    {130, 90}},
                                         LayoutCase{"topRightCorner",
                                                    {1, 1},
                                                    {1, 1},
                                                    {1, 1},
                                                    {100, 50},
                                                    {0, 0},
                                                    {900, 450, 100, 50},
                                                    {-100, -50},
                                                    {0, 0}},
                                         LayoutCase{"stretchedWithMargins",
                                                    {0, 0},
                                                    {1, 1},
                                                    {0.5f, 0.5f},
                                                    {-20, -10},
                                                    {0, 0},
                                                    {10, 5, 980, 490},
                                                    {10, 5},
                                                    {-10, -5}},
                                         LayoutCase{"horizontalBand",
                                                    {0, 0.2f},
                                                    {1, 0.8f},
                                                    {0.5f, 0},
                                                    {0, 0},
                                                    {0, 10},
                                                    {0, 110, 1000, 300},
                                                    {0, 10},
                                                    {0, 10}}),
                         [](const testing::TestParamInfo<LayoutCase>& info) {
                             // The name becomes part of the test's name, so each must be unique
                             // within the table and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

TEST(Layout, SettingOffsetsMovesOneCornerAndKeepsTheOther) {
    engine::LayoutRect rect;  // a bare rectangle is laid out on a default 1080 x 1920 canvas
    // An off-centre pivot makes the two sides move by different shares, so a setter that changed
    // the size without correcting the position would shift the fixed edge.
    rect.setPivot({0.25f, 0.5f});
    rect.setSizeDelta({100, 100});
    const Rect before = rect.worldRect();
    // Widening by 40 with the pivot at 0.25 must also move the pivot right by 0.25 * 40 = 10. The
    // left edge was 25 left of the pivot and is now 35 left of it, so it stays put.
    rect.setOffsetMax(rect.offsetMax() + Vec2{40, 0});
    const Rect after = rect.worldRect();
    EXPECT_FLOAT_EQ(after.x, before.x);
    EXPECT_FLOAT_EQ(after.w, 140.0f);
    // Lowering the bottom edge by 20 grows the height from 100 to 120. The pivot is halfway up, so
    // it has to go down by 10 for the top edge to stay where it was.
    rect.setOffsetMin(rect.offsetMin() - Vec2{0, 20});
    EXPECT_FLOAT_EQ(rect.worldRect().max().y, before.max().y);
    EXPECT_FLOAT_EQ(rect.height(), 120.0f);
}

TEST(Layout, ScaleAppliesAboutThePivotThroughParents) {
    engine::HeadlessRunner run;
    auto& panel = run.scene().createRoot("Panel");
    auto& panelRect = panel.addComponent<engine::LayoutRect>();
    panelRect.setAnchors({0, 0}, {0, 0});
    panelRect.setPivot({0, 0});
    panelRect.setAnchoredPosition({100, 200});
    panelRect.setSizeDelta({400, 400});
    // The panel's pivot is its lower corner, so scaling leaves the point (100, 200) fixed and only
    // shrinks distances measured from it.
    panelRect.setLocalScale({0.5f, 0.5f});
    auto& ball = panel.createChild("Ball").addComponent<engine::LayoutRect>();
    ball.setAnchors({0, 0}, {0, 0});
    ball.setSizeDelta({80, 80});
    ball.setAnchoredPosition({40, 40});
    ball.setLocalScale({0.4f, 0.4f});
    // Panel origin (100, 200) scaled by 0.5: ball centre at 100 + 20, 200 + 20; size 80 * 0.2.
    EXPECT_EQ(ball.worldPosition(), (Vec2{120, 220}));
    // The ball's pivot is its centre, so the lower corner lies half the scaled size away: 120 - 8
    // = 112 and 220 - 8 = 212.
    const Rect r = ball.worldRect();
    EXPECT_FLOAT_EQ(r.w, 16.0f);
    EXPECT_FLOAT_EQ(r.x, 112.0f);
    EXPECT_FLOAT_EQ(r.y, 212.0f);
    // The reverse calculation: the distance from the panel's origin is divided by the panel's
    // scale, (300 - 100) / 0.5 = 400 and (300 - 200) / 0.5 = 200. The ball's own scale plays no
    // part in it.
    ball.setWorldPosition({300, 300});
    EXPECT_FLOAT_EQ(ball.anchoredPosition().x, 400.0f);
    EXPECT_FLOAT_EQ(ball.anchoredPosition().y, 200.0f);
}

TEST(Layout, TopLevelRectangleFillsTheCanvasWhoseHeightFollowsTheAspect) {
    engine::HeadlessRunner tall;  // 9:16
    EXPECT_EQ(tall.runtime().canvasSize(), (Vec2{1080, 1920}));
    // The width stays 1080 and the height is the width divided by the aspect: 1080 / 0.75 = 1440.
    // The first runner is still alive here, so the static cameraAspect() below has two runtimes to
    // choose between.
    engine::HeadlessRunner wide(3.0f / 4.0f);
    EXPECT_EQ(wide.runtime().canvasSize(), (Vec2{1080, 1440}));
    EXPECT_FLOAT_EQ(engine::Application::cameraAspect(), 0.75f);  // the newest runtime
    auto& canvas = wide.scene().createRoot("Canvas").addComponent<engine::LayoutRect>();
    // Full anchors with no size delta make the rectangle equal to the canvas; its position is that
    // of its pivot, which is the centre here.
    canvas.setAnchors({0, 0}, {1, 1});
    canvas.setSizeDelta({0, 0});
    EXPECT_EQ(canvas.worldRect(), (Rect{0, 0, 1080, 1440}));
    EXPECT_EQ(canvas.worldPosition(), (Vec2{540, 720}));
}

}  // namespace

namespace {

// World placements are cached: every kind of change above a rectangle shows in its placement
// at once, and reading it again without a change gives the same answer.
TEST(LayoutCache, APlacementFollowsEveryChangeOfItsChain) {
    engine::HeadlessRunner run;
    auto& a = run.scene().createRoot("A");
    auto& aRect = a.addComponent<engine::LayoutRect>();
    aRect.setAnchors({0, 0}, {0, 0});
    aRect.setPivot({0, 0});
    aRect.setSizeDelta({400, 400});
    aRect.setAnchoredPosition({100, 100});
    auto& b = run.scene().createRoot("B");
    auto& bRect = b.addComponent<engine::LayoutRect>();
    bRect.setAnchors({0, 0}, {0, 0});
    bRect.setPivot({0, 0});
    bRect.setAnchoredPosition({500, 0});
    // The leaf is laid out against the nearest rectangle above it, so this object passes A's size
    // and placement straight through until it gets a rectangle itself.
    auto& middle = a.createChild("Middle");  // no rectangle of its own
    auto& leaf = middle.createChild("Leaf");
    auto& leafRect = leaf.addComponent<engine::LayoutRect>();
    leafRect.setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    leafRect.setSizeDelta({10, 10});

    // Reads through the public call each time, so every check below both tests the placement and
    // leaves it cached for the next change to invalidate.
    const auto at = [&leafRect] { return leafRect.worldPosition(); };
    // A starts at (100, 100) and the leaf is anchored at half of its 400 x 400 size, so it lies at
    // 100 + 200 = 300 on each axis.
    EXPECT_EQ(at(), (Vec2{300, 300}));
    EXPECT_EQ(at(), (Vec2{300, 300}));
    aRect.setAnchoredPosition({0, 0});  // a grandparent's move
    EXPECT_EQ(at(), (Vec2{200, 200}));
    // A's pivot now lies on the canvas origin, so the leaf's distance of 200 from it doubles to
    // 400.
    aRect.setLocalScale({2, 2});  // its scale
    EXPECT_EQ(at(), (Vec2{400, 400}));
    EXPECT_EQ(leafRect.worldScale(), (Vec2{2, 2}));
    // With false the local settings are kept and the world placement is not. B is at (500, 0) and
    // still has its default size, whose half puts the leaf 50 further on each axis; A's scale no
    // longer applies.
    middle.setParent(&b, false);  // moved under another parent
    EXPECT_EQ(at(), (Vec2{550, 50}));
    bRect.setSizeDelta({200, 200});  // the new parent's size
    EXPECT_EQ(at(), (Vec2{600, 100}));
    // Adding the rectangle changes which one the leaf is laid out against: the centre of a 40 x 40
    // box at B's corner is (500 + 20, 20).
    auto& middleRect = middle.addComponent<engine::LayoutRect>();  // a rectangle in between
    middleRect.setAnchors({0, 0}, {0, 0});
    middleRect.setPivot({0, 0});
    middleRect.setSizeDelta({40, 40});
    EXPECT_EQ(at(), (Vec2{520, 20}));
    middleRect.destroy();  // and gone again at the end of the frame
    run.step();
    EXPECT_EQ(at(), (Vec2{600, 100}));
    leaf.setParent(nullptr, false);  // to the top: laid out on the canvas
    EXPECT_EQ(at(), (Vec2{540, 960}));
    // The leaf has no rectangle above it now, so the canvas size is the only thing that changes:
    // half of 1080 on both axes.
    run.scene().setCanvasSize({1080, 1080});
    EXPECT_EQ(at(), (Vec2{540, 540}));
}

}  // namespace

namespace {

// Two copies of one small tree: an object under a scaled, shifted chain, and a scaled target
// parent elsewhere. One copy takes setParent(keep) and then a world position, the other
// setParentAt; both end in exactly the same place and scale.
struct MoveTree {
    // Borrowed pointers to objects made in the scene; the struct deletes nothing, so it must not
    // be used after the runner holding that scene is gone.
    engine::GameObject* object = nullptr;
    engine::GameObject* target = nullptr;
    engine::GameObject* outer = nullptr;

    // Builds Outer > Inner > Object and a separate root, Target. Nothing here asks for a world
    // placement, so a test can decide for itself when the first read happens.
    MoveTree(engine::Scene& scene, Vec2 outerScale, Vec2 innerScale, Vec2 targetScale) {
        outer = &scene.createRoot("Outer");
        auto& outerRect = outer->addComponent<engine::LayoutRect>();
        outerRect.setAnchoredPosition({133.3f, 71.9f});
        outerRect.setLocalScale(outerScale);
        auto& inner = outer->createChild("Inner");
        inner.addComponent<engine::LayoutRect>().setLocalScale(innerScale);
        object = &inner.createChild("Object");
        auto& rect = object->addComponent<engine::LayoutRect>();
        rect.setAnchors({0, 0}, {0, 0});
        rect.setLocalScale({0.7f, 1.3f});
        target = &scene.createRoot("Target");
        auto& targetRect = target->addComponent<engine::LayoutRect>();
        targetRect.setAnchoredPosition({-40.1f, 12.7f});
        targetRect.setLocalScale(targetScale);
    }
};

TEST(LayoutMove, SetParentAtEndsWhereAKeepingMoveAndAWorldPositionEnd) {
    struct Case {
        // Scales of the two rectangles above the object and of the parent it moves to. Unequal
        // axes would reveal a mix-up of x and y.
        Vec2 outerScale, innerScale, targetScale;
        bool cachedBefore;  // the old chain's placements read (and cached) before the move
    };
    const Case cases[] = {
        {{1, 1}, {1, 1}, {1, 1}, false},
        {{0.94f, 0.94f}, {0.4f, 0.4f}, {1, 1}, false},
        {{0.3f, 1.7f}, {1.1f, 0.9f}, {0.6f, 0.6f}, true},
        {{2, 2}, {0.5f, 0.25f}, {0, 1}, true},  // a target scale of 0 on one axis
    };
    const Vec2 place{321.7f, 654.3f};
    for (const Case& c : cases) {
        // A fresh runner for each case, while both copies share its scene and therefore its canvas
        // size.
        engine::HeadlessRunner run;
        MoveTree keep(run.scene(), c.outerScale, c.innerScale, c.targetScale);
        MoveTree at(run.scene(), c.outerScale, c.innerScale, c.targetScale);
        if (c.cachedBefore) {
            (void)keep.object->rect()->worldRect();
            (void)at.object->rect()->worldRect();
        }
        // This reads the keep copy alone, so with cachedBefore false the other copy reaches its
        // move without any earlier read by the test.
        const Vec2 scaleBefore = keep.object->rect()->worldScale();
        keep.object->setParent(keep.target, true);
        // Set after the change of parent, because the anchored position that reaches a given world
        // point depends on the new parent's pivot and scale.
        keep.object->rect()->setWorldPosition(place);
        at.object->setParentAt(at.target, place);

        EXPECT_EQ(at.object->parent(), at.target);
        // In the third case the object's world scale is (0.3 * 1.1 * 0.7, 1.7 * 0.9 * 1.3) =
        // (0.231, 1.989). Under a target scaled by 0.6 its local scale has to become about (0.385,
        // 3.315).
        EXPECT_EQ(at.object->rect()->localScale(), keep.object->rect()->localScale());
        EXPECT_EQ(at.object->rect()->anchoredPosition(), keep.object->rect()->anchoredPosition());
        // Compared with the other copy and not with place: under a target scale of 0 no anchored
        // position can move the object along that axis.
        EXPECT_EQ(at.object->rect()->worldPosition(), keep.object->rect()->worldPosition());
        // Any local scale times 0 is 0, so the old world scale cannot survive under such a target
        // and only the agreement of the two copies is checked.
        if (c.targetScale.x != 0.0f) {
            EXPECT_EQ(at.object->rect()->worldScale(), scaleBefore);
        }
    }
}

TEST(LayoutMove, SetParentAtAlsoPlacesWhenTheParentStaysOrTheMoveIsRefused) {
    engine::HeadlessRunner run;
    MoveTree tree(run.scene(), {1, 1}, {2, 2}, {1, 1});
    engine::GameObject& inner = *tree.object->parent();
    tree.object->setParentAt(&inner, {50, 60});  // the parent it already has
    EXPECT_EQ(tree.object->rect()->worldPosition(), (Vec2{50, 60}));
    // With the parent unchanged there is no scale to convert, so the local scale must remain as
    // the constructor set it even though Inner is scaled by 2.
    EXPECT_EQ(tree.object->rect()->localScale(), (Vec2{0.7f, 1.3f}));

    // Created after the accepted move and before the refused one, so the count below belongs to
    // the refusal alone.
    test_support::LogCapture log;
    // Accepting this would make the tree a cycle. Only the change of parent is refused: the object
    // stays a root and is still placed at the given point.
    tree.outer->setParentAt(tree.object, {70, 80});  // under its own subtree: refused
    EXPECT_EQ(tree.outer->parent(), nullptr);
    EXPECT_EQ(tree.outer->rect()->worldPosition(), (Vec2{70, 80}));
    EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
}

TEST(LayoutMove, TheScaleWorkedOutWithoutResolvingIsTheResolvedOne) {
    engine::HeadlessRunner run;
    MoveTree tree(run.scene(), {0.3f, 1.7f}, {1.1f, 0.9f}, {1, 1});
    engine::LayoutRect& rect = *tree.object->rect();
    const Vec2 resolved = rect.worldScale();
    tree.outer->rect()->setLocalScale({0.3f, 1.7f});  // the same scale, every cache dropped
    // Must come before any resolved read of this rectangle, which would fill the cache again and
    // leave nothing to work out.
    EXPECT_EQ(rect.worldScaleUnresolved(), resolved);
    (void)tree.outer->rect()->worldScale();  // only the top one cached again
    EXPECT_EQ(rect.worldScaleUnresolved(), resolved);
    tree.outer->rect()->setLocalScale({0.5f, 0.5f});
    // Stored before worldScale() is called, since the evaluation order inside one comparison would
    // not guarantee that the unresolved value is worked out first. The change at the top must
    // show: 0.5 * 1.1 * 0.7 = 0.385 across.
    const Vec2 unresolved = rect.worldScaleUnresolved();
    EXPECT_EQ(unresolved, rect.worldScale());
}

}  // namespace

namespace {

// The placement worked out from the rectangles' own settings alone, with no cache.
struct Placement {
    Vec2 size;
    Vec2 worldPivot;
    Vec2 worldScale;
};

// Recurses to the topmost rectangle, which is laid out on the canvas as if on a parent with its
// corner at the origin and a scale of 1, then applies each level's settings on the way back down.
Placement uncached(const engine::LayoutRect& r) {
    Placement parent{r.canvasSize(), {}, {1, 1}};
    Vec2 parentMin{};
    if (const engine::LayoutRect* p = r.parentRect()) {
        parent = uncached(*p);
        // The parent's lower corner measured from its pivot, in unscaled units: a 200 wide parent
        // with its pivot at 0.5 gives -100. Anchors count from that corner while the parent's
        // scale works about its pivot.
        parentMin = Vec2{} - p->pivot() * parent.size;
    }
    // The point in the parent from which the anchored position is measured, found by placing the
    // pivot between the anchors: anchors at 0.2 and 0.8 with a pivot of 0.5 give 0.2 + 0.6 * 0.5 =
    // 0.5.
    const Vec2 fraction = r.anchorMin() + (r.anchorMax() - r.anchorMin()) * r.pivot();
    return {parent.size * (r.anchorMax() - r.anchorMin()) + r.sizeDelta(),
            parent.worldPivot +
                parent.worldScale * (parentMin + parent.size * fraction + r.anchoredPosition()),
            parent.worldScale * r.localScale()};
}

// Panels of many children (whose caches are dropped by a stamp rather than one by one), one
// inside the other, with children of their own: random moves, scales and changes of parent,
// each followed by reads of random rectangles, which always give the uncached placement.
TEST(LayoutCache, PlacementsUnderPanelsOfManyChildrenFollowEveryChange) {
    engine::HeadlessRunner run;
    // A fixed seed repeats the same sequence on each run of a build, so the step number in a
    // failure message can be reached again.
    std::uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around; n must not be 0. The
    // shift drops the low bits, which repeat quickly: the lowest simply alternates, so next(2)
    // taken from it would never give the same answer twice running.
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    std::vector<engine::GameObject*> objects;
    // Gives the object a rectangle and lists it for checking. Entries in objects are dereferenced
    // through rect() without a test, so nothing without a rectangle may be added.
    const auto add = [&objects](engine::GameObject& o, Vec2 position) -> engine::GameObject& {
        auto& rect = o.addComponent<engine::LayoutRect>();
        rect.setSizeDelta({20, 30});
        rect.setAnchoredPosition(position);
        objects.push_back(&o);
        return o;
    };
    engine::GameObject& outer = add(run.scene().createRoot("Outer"), {300, 400});
    engine::GameObject& other = add(run.scene().createRoot("Other"), {-50, 20});
    std::vector<engine::GameObject*> cells;
    // These take indices 0 to 39 of cells and Inner's cells take 40 to 79. Later next(40) relies
    // on this to pick only cells directly under Outer.
    for (int i = 0; i < 40; ++i) {
        cells.push_back(&add(outer.createChild("Cell" + std::to_string(i)), {i * 7.0f, -i * 3.0f}));
    }
    engine::GameObject& inner = add(outer.createChild("Inner"), {25, 35});
    for (int i = 0; i < 40; ++i) {
        engine::GameObject& cell =
            add(inner.createChild("InnerCell" + std::to_string(i)), {i * 5.0f, i * 2.0f});
        cells.push_back(&cell);
        // Every fourth inner cell gets a child, so a change to a panel has to reach rectangles
        // more than one level below it.
        if (i % 4 == 0) {
            add(cell.createChild("Mark"), {1, 2});
        }
    }
    // An object without a rectangle between a cell and the rectangles under it.
    engine::GameObject& holder = cells[5]->createChild("Holder");
    // Only the child goes through add(): Holder itself has no rectangle and can be a parent but
    // not something to check.
    add(holder.createChild("HeldMark"), {-2, 6});
    std::vector<engine::GameObject*> parents(cells);
    parents.push_back(&holder);
    std::vector<engine::GameObject*> movers;
    // Movers never become parents, so moving one cannot form a cycle.
    for (int i = 0; i < 6; ++i) {
        movers.push_back(&add(cells[next(40)]->createChild("Mover"), {3, 4}));
    }

    // Reads between 0 and 3 random rectangles. Steps with no read let several changes pile up, and
    // rectangles not picked keep old caches that a later read must recognise as out of date.
    const auto check = [&](const char* after, int step) {
        for (int k = static_cast<int>(next(4)); k > 0; --k) {
            const engine::LayoutRect& r = *objects[next(objects.size())]->rect();
            const Placement expected = uncached(r);
            // An absolute tolerance, since the cached and uncached routes may round differently.
            const auto near = [](Vec2 a, Vec2 b) {
                return std::fabs(a.x - b.x) < 1e-2f && std::fabs(a.y - b.y) < 1e-2f;
            };
            // Half of the reads ask for the unresolved scale first, while caches may still be out
            // of date; after worldPosition() it could draw on freshly resolved ones.
            const bool scaleFirst = next(2) == 0;
            if (scaleFirst) {
                EXPECT_TRUE(near(r.worldScaleUnresolved(), expected.worldScale))
                    << after << " at step " << step;
            }
            EXPECT_TRUE(near(r.worldPosition(), expected.worldPivot))
                << r.gameObject()->path() << " after " << after << " at step " << step;
            EXPECT_TRUE(near(r.size(), expected.size)) << after << " at step " << step;
            EXPECT_TRUE(near(r.worldScale(), expected.worldScale)) << after << " at step " << step;
        }
    };
    // Stops after the first failing step, so one error does not fill the log with its
    // consequences.
    for (int step = 0; step < 3000 && !testing::Test::HasFailure(); ++step) {
        const float amount = static_cast<float>(next(200)) - 100.0f;
        // One of 0.5, 0.75, 1 and 1.25, never 0, so moves that keep the world placement can always
        // divide by the new parent's scale.
        const float scale = 0.5f + static_cast<float>(next(4)) * 0.25f;
        // Cases 0 to 8 leave only 9 for the default, so each kind of change has about the same
        // chance.
        switch (next(10)) {
            case 0:
                outer.rect()->setAnchoredPosition({amount, amount * 0.5f});
                check("the outer panel's move", step);
                break;
            case 1:
                outer.rect()->setLocalScale({scale, 1.0f});
                check("the outer panel's scale", step);
                break;
            case 2:
                inner.rect()->setAnchoredX(amount);
                check("the inner panel's move", step);
                break;
            case 3:
                inner.rect()->setSizeDelta({scale * 100.0f, 50.0f});
                check("the inner panel's size", step);
                break;
            case 4:
                cells[next(cells.size())]->rect()->setAnchoredY(amount);
                check("a cell's move", step);
                break;
            case 5:
                // The last draw decides whether the world placement or the local settings are
                // kept. The chosen parent may be the holder, or the one the mover already has.
                movers[next(movers.size())]->setParent(parents[next(parents.size())], next(2) == 0);
                check("a mover's change of parent", step);
                break;
            case 6:
                movers[next(movers.size())]->setParentAt(parents[next(parents.size())],
                                                         {amount, -amount});
                check("a placed mover's change of parent", step);
                break;
            case 7: {
                // Hides the vector of the same name within this case. Only Outer's cells are
                // offered, because a cell of Inner would put the panel inside its own subtree.
                engine::GameObject* parents[] = {&outer, &other, cells[next(40)]};
                inner.setParent(parents[next(3)], next(2) == 0);
                check("the inner panel's change of parent", step);
                break;
            }
            case 8:
                // HeldMark and any movers below the holder are now laid out against another cell,
                // although none of their own settings changed.
                holder.setParent(cells[next(cells.size())], false);
                check("the holder's change of parent", step);
                break;
            default:
                // Reaches Inner's subtree only while an earlier step has left it under Other;
                // otherwise the rectangles under Outer must stay as they were.
                other.rect()->setLocalScale({1.0f, scale});
                check("another root's scale", step);
                break;
        }
    }
}

}  // namespace
