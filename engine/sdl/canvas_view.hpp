#pragma once

namespace engine::sdl {

// Where the UI canvas lands in the output. The canvas is kCanvasWidth units wide and its height
// follows the window's aspect ratio at start-up; afterwards it keeps that size and is scaled
// uniformly into whatever output it gets, centred, with bars on the spare sides (letterbox).
//
// Canvas coordinates have y pointing up (origin lower-left); output pixels have y pointing down
// (origin top-left).
class CanvasView {
  public:
    static constexpr float kCanvasWidth = 1080.0F;

    // The canvas height for a window of the given size (a square canvas for a degenerate one).
    static float canvasHeightFor(int windowWidth, int windowHeight);

    CanvasView(float canvasWidth, float canvasHeight)
        : canvasW_(canvasWidth), canvasH_(canvasHeight) {}

    // The output's size in pixels, and the window's size in window units (they differ on
    // high-density displays, where one window unit is several pixels).
    void setOutput(int pixelWidth, int pixelHeight, int windowWidth, int windowHeight);

    float canvasWidth() const { return canvasW_; }
    float canvasHeight() const { return canvasH_; }
    int outputWidth() const { return outW_; }
    int outputHeight() const { return outH_; }
    // Output pixels per canvas unit.
    float scale() const { return scale_; }
    // Top-left corner of the canvas in output pixels.
    float offsetX() const { return offX_; }
    float offsetY() const { return offY_; }

    // A canvas point (y up) in output pixels (y down).
    float toPixelX(float canvasX) const { return offX_ + canvasX * scale_; }
    float toPixelY(float canvasY) const { return offY_ + (canvasH_ - canvasY) * scale_; }

    struct Point {
        float x;
        float y;
    };
    // A window point (mouse, window units, y down) on the canvas (y up). Points in the bars lie
    // outside the canvas rectangle.
    Point windowToCanvas(float windowX, float windowY) const;
    // A point in normalised output coordinates (touch events: 0..1, y down) on the canvas.
    Point normalizedToCanvas(float nx, float ny) const;
    // A point given on the canvas with the origin top-left and y down (scripts, dumps), y up.
    Point topLeftToCanvas(float x, float yDown) const { return {x, canvasH_ - yDown}; }

  private:
    float canvasW_;
    float canvasH_;
    int outW_ = 0;
    int outH_ = 0;
    float pixelsPerWindowX_ = 1.0F;
    float pixelsPerWindowY_ = 1.0F;
    float scale_ = 1.0F;
    float offX_ = 0.0F;
    float offY_ = 0.0F;
};

}  // namespace engine::sdl
