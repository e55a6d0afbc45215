#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/sdl/draw_op.hpp"

namespace engine::sdl {

// Finds what to redraw when the ops of a frame replace those of the frame on screen: every
// pixel whose drawing may differ lies in the rectangles it gives, so redrawing the new ops there
// (each rectangle on its own, clipped to it) leaves exactly what a whole redraw would.
//
// Ops are matched by look and in order (an op that only moved counts as gone from its old place
// and new at its new one); the places of unmatched ops are marked on a grid of kTile-pixel tiles
// and the marked tiles joined into rectangles. An op cut by a mask counts only where it shows.
// A scaled copy is never cut by a rectangle's edge: the rectangles around it are joined into one
// that holds what shows of it whole.
class DamageTracker {
  public:
    static constexpr int kTile = 16;
    // Past this share of the area the whole area is redrawn: one pass is cheaper than many.
    static constexpr double kWholeShare = 0.6;

    struct Damage {
        bool whole = false;           // redraw the whole area
        std::vector<SDL_Rect> rects;  // otherwise these parts of it (none: nothing changed)

        std::int64_t pixels(const SDL_Rect& area) const;
    };

    // `area` is where the ops are drawn (the canvas): what lies outside it does not count.
    const Damage& compare(std::span<const DrawOp> before, std::span<const DrawOp> after,
                          const SDL_Rect& area);

  private:
    void reset(const SDL_Rect& area);
    void mark(const SDL_Rect& r);
    void markUnmatched(std::span<const DrawOp> before, std::span<const DrawOp> after);
    void collectRects();
    void keepScaledCopiesWhole(std::span<const DrawOp> after);

    SDL_Rect area_{0, 0, 0, 0};
    int columns_ = 0;
    int rows_ = 0;
    bool marked_ = false;
    std::vector<std::uint8_t> tiles_;
    std::vector<std::pair<std::size_t, std::size_t>> byLook_;  // (look hash, index before)
    std::vector<std::uint8_t> matched_;
    Damage damage_;
};

}  // namespace engine::sdl
