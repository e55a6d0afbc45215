#pragma once

#include "assets/canvas.hpp"

namespace assets {

// A small glossy ball without a mark, for pictures that show balls (items, mode badges).
void drawMiniBall(Canvas& canvas, Vec2 centre, float radius, Color base);

}  // namespace assets
