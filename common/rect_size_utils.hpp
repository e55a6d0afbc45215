#pragma once

namespace engine {
class LayoutRect;
}

// Width and height of a layout rectangle. A change resizes the rectangle around its pivot: the
// lower-left offset moves by the change times the pivot, the upper-right offset by the change
// times one minus the pivot, so the pivot point stays where it was.
class RectSizeUtils {
  public:
    static float GetWidth(const engine::LayoutRect& rect);
    static void SetWidth(engine::LayoutRect& rect, float width);
    static void SetHeight(engine::LayoutRect& rect, float height);

  private:
    static void SetSize(engine::LayoutRect& rect, float width, float height);
};
