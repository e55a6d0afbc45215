/*
 * Checks that RectSizeUtils changes one dimension of a rectangle while its pivot point and its
 * other dimension stay put. The parameterised test covers a free-standing rectangle with three
 * pivots. The second test uses a panel stretched between its parent's anchors, where the size
 * comes from the parent as well as from the size delta.
 */
#include <gtest/gtest.h>

#include "common/rect_size_utils.hpp"
#include "engine/headless_runner.hpp"
#include "engine/layout_rect.hpp"

namespace {

// The growth of 20 is split by the pivot: the left edge moves by -pivotX * 20 and the right edge
// by (1 - pivotX) * 20. A pivot of 0.5 gives -10 and 10, while 0 leaves the left edge where it
// was.
struct WidthCase {
    float pivotX;
    float minDelta;  // change of offsetMin.x for 100 -> 120
    float maxDelta;  // change of offsetMax.x
};

class SetWidthCases : public testing::TestWithParam<WidthCase> {};

TEST_P(SetWidthCases, ResizesAroundThePivotAndKeepsTheHeight) {
    const WidthCase c = GetParam();
    engine::HeadlessRunner run;
    auto& rect = run.scene().createRoot("Board").addComponent<engine::LayoutRect>();
    // The vertical pivot differs from every horizontal one tested, so mixing up the axes would
    // show in the height and offsetMin().y checks.
    rect.setPivot({c.pivotX, 0.3f});
    rect.setSizeDelta({100, 60});
    rect.setAnchoredPosition({15, 25});
    const engine::Vec2 min = rect.offsetMin();
    const engine::Vec2 max = rect.offsetMax();
    const engine::Vec2 pivotPoint = rect.worldPosition();

    EXPECT_FLOAT_EQ(RectSizeUtils::GetWidth(rect), 100.0f);
    RectSizeUtils::SetWidth(rect, 120.0f);
    EXPECT_FLOAT_EQ(RectSizeUtils::GetWidth(rect), 120.0f);
    EXPECT_FLOAT_EQ(rect.height(), 60.0f);
    EXPECT_FLOAT_EQ(rect.offsetMin().x - min.x, c.minDelta);
    EXPECT_FLOAT_EQ(rect.offsetMax().x - max.x, c.maxDelta);
    EXPECT_FLOAT_EQ(rect.offsetMin().y, min.y);
    EXPECT_FLOAT_EQ(rect.worldPosition().x, pivotPoint.x);
}

INSTANTIATE_TEST_SUITE_P(Pivots, SetWidthCases,
                         testing::Values(WidthCase{0.5f, -10.0f, 10.0f},
                                         WidthCase{0.0f, 0.0f, 20.0f},
                                         WidthCase{1.0f, -20.0f, 0.0f}));

TEST(RectSizeUtils, SetHeightOnStretchedRectangleKeepsWidthAndPivotPoint) {
    engine::HeadlessRunner run;
    auto& parent = run.scene().createRoot("Game").addComponent<engine::LayoutRect>();
    parent.setAnchors({0, 0}, {1, 1});
    parent.setSizeDelta({0, 0});
    auto& panel = parent.gameObject()->createChild("Middle").addComponent<engine::LayoutRect>();
    panel.setAnchors({0.05f, 0.2f}, {0.95f, 0.8f});
    panel.setSizeDelta({0, 0});
    panel.setPivot({0.5f, 0.0f});
    // With a zero size delta the panel fills its anchor span, 0.6 of 1920 or 1152 high, so the
    // height of 1000 set below shrinks it.
    const float width = panel.width();
    const engine::Vec2 pivotPoint = panel.worldPosition();
    RectSizeUtils::SetHeight(panel, 1000.0f);
    EXPECT_FLOAT_EQ(panel.height(), 1000.0f);
    EXPECT_FLOAT_EQ(panel.width(), width);
    EXPECT_FLOAT_EQ(panel.worldPosition().y, pivotPoint.y);
    EXPECT_FLOAT_EQ(panel.worldRect().y, 1920.0f * 0.2f);  // grows upwards from a bottom pivot
    RectSizeUtils::SetWidth(panel, width * 0.85f);
    EXPECT_FLOAT_EQ(panel.width(), width * 0.85f);
    // The anchors 0.05 and 0.95 lie evenly about the middle and the horizontal pivot is 0.5, so
    // the centre stays at half the width.
    EXPECT_FLOAT_EQ(panel.worldRect().center().x, 540.0f);
}

}  // namespace
