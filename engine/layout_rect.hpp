#pragma once

#include <cstdint>

#include "engine/component.hpp"
#include "engine/math.hpp"

namespace engine {

// A layout rectangle in its parent's rectangle (the nearest ancestor with a LayoutRect, or the
// canvas for a top-level one), with the usual anchor model:
// - anchorMin/anchorMax: corners of the anchor box, as fractions of the parent's size;
// - pivot: the point of this rectangle (fractions of its own size) that is placed, scaled about
//   and reported as its position;
// - sizeDelta: this rectangle's size minus the anchor box's size;
// - anchoredPosition: the pivot's offset from the anchor reference point (the anchor box's point
//   at the pivot fractions);
// - offsetMin/offsetMax: lower-left and upper-right corners relative to the anchor box's corners;
// - localScale: scales the rectangle (and its children) about its pivot.
// Coordinates are canvas units with y pointing up; the canvas origin is its lower-left corner.
class LayoutRect : public Component {
  public:
    LayoutRect() : Component(Kind::Rect) {}

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    Vec2 localScale() const { return localScale_; }

    void setAnchorMin(Vec2 v);
    void setAnchorMax(Vec2 v);
    void setAnchors(Vec2 min, Vec2 max);
    void setPivot(Vec2 v);
    void setSizeDelta(Vec2 v);
    void setAnchoredPosition(Vec2 v);
    void setAnchoredX(float x);
    void setAnchoredY(float y);
    void setLocalScale(Vec2 v);

    Vec2 offsetMin() const { return anchoredPosition_ - sizeDelta_ * pivot_; }
    Vec2 offsetMax() const { return anchoredPosition_ + sizeDelta_ * (Vec2{1, 1} - pivot_); }
    void setOffsetMin(Vec2 v);
    void setOffsetMax(Vec2 v);

    // Unscaled size: the parent's size times the anchor span, plus sizeDelta.
    Vec2 size() const;
    float width() const { return size().x; }
    float height() const { return size().y; }
    // Sets the size along the current anchors, keeping the pivot where it is.
    void setSize(Vec2 size);

    // The rectangle in its own unscaled coordinates, relative to its pivot.
    Rect localRect() const;
    // The pivot's position relative to the parent's pivot, in the parent's units.
    Vec2 localPosition() const;
    void setLocalPosition(Vec2 position);
    // The pivot's position on the canvas.
    Vec2 worldPosition() const;
    void setWorldPosition(Vec2 position);
    // Product of the scales of this rectangle and all its parents.
    Vec2 worldScale() const;
    // The same product, worked out from the scales alone where no placement is cached (the
    // sizes and positions above are left unresolved).
    Vec2 worldScaleUnresolved() const;
    // The rectangle on the canvas, scales applied.
    Rect worldRect() const;

    // The nearest ancestor's rectangle, or nullptr when this one is laid out on the canvas.
    LayoutRect* parentRect() const;
    // Size of the canvas this rectangle is laid out on.
    Vec2 canvasSize() const;

    // World placements are cached. A change of a rectangle drops its own and those below it;
    // a change of the tree (an object moved, a rectangle added or removed, a tree entering the
    // scene, a new canvas size) reports here. Called by the engine.
    static void treeMoved(GameObject& root);
    static void layoutChanged();

  private:
    struct Space {
        Vec2 parentSize;
        Vec2 parentMin;  // parent's lower-left corner relative to the parent's pivot
        Vec2 parentWorldPivot;
        Vec2 parentWorldScale;
    };
    struct Resolved {
        Vec2 size;
        Vec2 worldPivot;
        Vec2 worldScale;
    };
    // `parent`, when given, is set to the parent's rectangle (resolved) or nullptr.
    Space parentSpace(const LayoutRect** parent = nullptr) const;
    Resolved resolve() const;
    // Whether the cached placement is still the one resolve() would work out.
    bool fresh() const;
    Vec2 anchorReference(const Space& space) const;
    void changed();
    // Drops the cached placements at and below `object`; a rectangle whose cache is already
    // gone has none below it either (a child is resolved through its parent), except below a
    // wide rectangle, whose children find out from its stamp.
    static void dropCaches(GameObject& object);

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100.0f, 100.0f};
    Vec2 anchoredPosition_{};
    Vec2 localScale_{1.0f, 1.0f};

    // The placement as last resolved, valid while cacheGeneration_ is the current generation
    // and no wide rectangle above has dropped its own since (see fresh()).
    mutable Resolved cache_{};
    mutable std::uint64_t cacheGeneration_ = 0;
    // The nearest wide rectangle above, as last resolved, and the clock then.
    mutable const LayoutRect* wideAbove_ = nullptr;
    mutable std::uint64_t resolvedAt_ = 0;
    // A rectangle with many children is wide once its cache is dropped: from then on dropping
    // it does not visit its children but sets its stamp to a new clock value, and a cache below
    // it resolved before that stamp is stale. A panel of a few hundred balls moves every frame
    // of a shake.
    bool wide_ = false;
    std::uint64_t stamp_ = 0;
    static constexpr std::size_t kWideChildren = 32;
    static std::uint64_t generation_;
    static std::uint64_t clock_;
};

}  // namespace engine
