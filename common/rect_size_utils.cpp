/*
 * Turns a wanted width or height into moves of the two corner offsets; a one-axis setter passes
 * the other axis's present size, making its change zero.
 */
#include "common/rect_size_utils.hpp"

#include "engine/layout_rect.hpp"

float RectSizeUtils::GetWidth(const engine::LayoutRect& rect) {
    return rect.width();
}

void RectSizeUtils::SetWidth(engine::LayoutRect& rect, float width) {
    SetSize(rect, width, rect.height());
}

void RectSizeUtils::SetHeight(engine::LayoutRect& rect, float height) {
    SetSize(rect, rect.width(), height);
}

void RectSizeUtils::SetSize(engine::LayoutRect& rect, float width, float height) {
    const engine::Vec2 current = rect.size();
    const engine::Vec2 delta{width - current.x, height - current.y};
    const engine::Vec2 pivot = rect.pivot();
    // Widening 100 to 140 with pivot x 0.25 moves the left offset by -10, the right by +30.
    rect.setOffsetMin(rect.offsetMin() - delta * pivot);
    rect.setOffsetMax(rect.offsetMax() + delta * (engine::Vec2{1.0f, 1.0f} - pivot));
}
