/*
 * Fits a canvas of fixed size into an output of varying size and maps points back onto it.
 * setOutput() derives the scale and bars that both inverse mappings share, so it has to run again
 * after each resize.
 */
#include "engine/sdl/canvas_view.hpp"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

float CanvasView::canvasHeightFor(int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0) {
        return kCanvasWidth;
    }
    // Whole units keep layouts and dumps free of fractions for ordinary window sizes.
    return std::max(1.0F, std::round(kCanvasWidth * static_cast<float>(windowHeight) /
                                     static_cast<float>(windowWidth)));
}

void CanvasView::setOutput(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight) {
    // At least one pixel, so the scale stays above zero and can be divided by.
    outW_ = std::max(pixelWidth, 1);
    outH_ = std::max(pixelHeight, 1);
    pixelsPerWindowX_ = windowWidth > 0 ? static_cast<float>(outW_) / windowWidth : 1.0F;
    pixelsPerWindowY_ = windowHeight > 0 ? static_cast<float>(outH_) / windowHeight : 1.0F;
    // The tighter side decides. A 1080 by 1920 canvas in 1920 by 1080 pixels gets 0.5625, leaving
    // bars of 656.25 pixels left and right.
    scale_ = std::min(static_cast<float>(outW_) / canvasW_, static_cast<float>(outH_) / canvasH_);
    offX_ = (static_cast<float>(outW_) - canvasW_ * scale_) * 0.5F;
    offY_ = (static_cast<float>(outH_) - canvasH_ * scale_) * 0.5F;
}

CanvasView::Point CanvasView::windowToCanvas(float windowX, float windowY) const {
    const float px = windowX * pixelsPerWindowX_;
    const float py = windowY * pixelsPerWindowY_;
    return {(px - offX_) / scale_, canvasH_ - (py - offY_) / scale_};
}

CanvasView::Point CanvasView::normalizedToCanvas(float nx, float ny) const {
    const float px = nx * static_cast<float>(outW_);
    const float py = ny * static_cast<float>(outH_);
    return {(px - offX_) / scale_, canvasH_ - (py - offY_) / scale_};
}

}  // namespace engine::sdl
