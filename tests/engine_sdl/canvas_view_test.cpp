/*
 * Checks the mapping between a canvas with y pointing up and an output whose rows count downwards.
 * One uniform scale fits the canvas into the output, offsets centre it, and window positions are
 * first converted to pixels.
 */
#include "engine/sdl/canvas_view.hpp"

#include <gtest/gtest.h>

namespace engine::sdl {
namespace {

TEST(CanvasView, CanvasHeightFollowsTheStartWindow) {
    // The canvas is 1080 wide and takes the window's aspect: 1080 * 960 / 540 = 1920. A window
    // without width cannot give an aspect and falls back to 1080.
    EXPECT_FLOAT_EQ(CanvasView::canvasHeightFor(540, 960), 1920.0F);
    EXPECT_FLOAT_EQ(CanvasView::canvasHeightFor(1080, 2340), 2340.0F);
    EXPECT_FLOAT_EQ(CanvasView::canvasHeightFor(800, 600), 810.0F);
    EXPECT_FLOAT_EQ(CanvasView::canvasHeightFor(0, 960), 1080.0F);
}

TEST(CanvasView, FillsAnOutputOfTheSameAspect) {
    CanvasView view(1080.0F, 1920.0F);
    view.setOutput(540, 960, 540, 960);
    EXPECT_FLOAT_EQ(view.scale(), 0.5F);
    EXPECT_FLOAT_EQ(view.offsetX(), 0.0F);
    EXPECT_FLOAT_EQ(view.offsetY(), 0.0F);
    EXPECT_FLOAT_EQ(view.toPixelX(1080.0F), 540.0F);
    EXPECT_FLOAT_EQ(view.toPixelY(1920.0F), 0.0F);  // canvas top is the first pixel row
    EXPECT_FLOAT_EQ(view.toPixelY(0.0F), 960.0F);
}

TEST(CanvasView, WiderAndTallerWindowsLetterboxUniformly) {
    CanvasView view(1080.0F, 1920.0F);
    view.setOutput(1000, 960, 1000, 960);  // wider: bars left and right
    EXPECT_FLOAT_EQ(view.scale(), 0.5F);
    // The smaller ratio, 960 / 1920, sets the scale. The canvas is then 540 pixels wide, leaving
    // (1000 - 540) / 2 = 230 on each side.
    EXPECT_FLOAT_EQ(view.offsetX(), 230.0F);
    EXPECT_FLOAT_EQ(view.offsetY(), 0.0F);
    auto centre = view.windowToCanvas(500.0F, 480.0F);
    EXPECT_FLOAT_EQ(centre.x, 540.0F);
    EXPECT_FLOAT_EQ(centre.y, 960.0F);
    auto inBar = view.windowToCanvas(10.0F, 480.0F);
    // Points in a bar are not clamped to the canvas: (10 - 230) / 0.5 is -440.
    EXPECT_LT(inBar.x, 0.0F);

    view.setOutput(540, 1200, 540, 1200);  // taller: bars above and below
    EXPECT_FLOAT_EQ(view.scale(), 0.5F);
    EXPECT_FLOAT_EQ(view.offsetY(), 120.0F);
    auto top = view.windowToCanvas(0.0F, 120.0F);
    EXPECT_FLOAT_EQ(top.y, 1920.0F);
}

TEST(CanvasView, HighDensityOutputsMapWindowUnitsToPixels) {
    CanvasView view(1080.0F, 1920.0F);
    view.setOutput(1080, 1920, 540, 960);  // two pixels per window unit
    EXPECT_FLOAT_EQ(view.scale(), 1.0F);
    auto p = view.windowToCanvas(270.0F, 240.0F);
    EXPECT_FLOAT_EQ(p.x, 540.0F);
    // Window y 240 is pixel row 480, counted from the top, so canvas y is 1920 - 480 = 1440.
    EXPECT_FLOAT_EQ(p.y, 1440.0F);
    auto t = view.normalizedToCanvas(0.5F, 0.25F);
    EXPECT_FLOAT_EQ(t.x, 540.0F);
    EXPECT_FLOAT_EQ(t.y, 1440.0F);
    auto s = view.topLeftToCanvas(100.0F, 20.0F);
    EXPECT_FLOAT_EQ(s.y, 1900.0F);
}

}  // namespace
}  // namespace engine::sdl
