#include "engine/layout_rect.hpp"

#include <cmath>

#include "engine/game_object.hpp"
#include "engine/scene.hpp"
#include "engine/visual_changes.hpp"

namespace engine {

namespace {
constexpr Vec2 kOne{1.0f, 1.0f};
constexpr Vec2 kDefaultCanvas{1080.0f, 1920.0f};
}  // namespace

std::uint64_t LayoutRect::generation_ = 1;
std::uint64_t LayoutRect::clock_ = 0;

void LayoutRect::changed() {
    markVisualChange();
    if (GameObject* object = gameObject()) {
        dropCaches(*object);
    } else {
        cacheGeneration_ = 0;
    }
}

void LayoutRect::dropCaches(GameObject& object) {
    if (LayoutRect* rect = object.rect()) {
        // A placement is only cached together with its parent's (a child is resolved through
        // its parent), so below a rectangle whose cache is already gone there is none either;
        // below a wide one the caches left are stale by its stamp.
        if (rect->cacheGeneration_ != generation_) {
            return;
        }
        rect->cacheGeneration_ = 0;
        if (rect->wide_) {
            rect->stamp_ = ++clock_;
            return;
        }
        if (object.childCount() >= kWideChildren) {
            // Becomes wide: this once the caches below are dropped one by one, so that every
            // one resolved from now on knows the rectangle is wide.
            rect->wide_ = true;
            rect->stamp_ = ++clock_;
        }
    }
    for (const auto& child : object.children()) {
        dropCaches(*child);
    }
}

bool LayoutRect::fresh() const {
    if (cacheGeneration_ != generation_) {
        return false;
    }
    // A wide rectangle whose stamp is not newer than this cache has kept its own cache (and
    // so its own wideAbove_) since; one that was dropped after has a newer stamp.
    for (const LayoutRect* wide = wideAbove_; wide != nullptr; wide = wide->wideAbove_) {
        if (wide->stamp_ > resolvedAt_) {
            return false;
        }
    }
    return true;
}

void LayoutRect::treeMoved(GameObject& root) {
    dropCaches(root);
}

void LayoutRect::layoutChanged() {
    ++generation_;
}

void LayoutRect::setAnchorMin(Vec2 v) {
    anchorMin_ = v;
    changed();
}
void LayoutRect::setAnchorMax(Vec2 v) {
    anchorMax_ = v;
    changed();
}
void LayoutRect::setAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    changed();
}
void LayoutRect::setPivot(Vec2 v) {
    pivot_ = v;
    changed();
}
void LayoutRect::setSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    changed();
}
void LayoutRect::setAnchoredPosition(Vec2 v) {
    anchoredPosition_ = v;
    changed();
}
void LayoutRect::setAnchoredX(float x) {
    anchoredPosition_.x = x;
    changed();
}
void LayoutRect::setAnchoredY(float y) {
    anchoredPosition_.y = y;
    changed();
}
void LayoutRect::setLocalScale(Vec2 v) {
    localScale_ = v;
    changed();
}

// Moving one corner changes the size and moves the pivot by the share of the change that lies
// on the pivot's side, so the opposite corner stays where it is.
void LayoutRect::setOffsetMin(Vec2 v) {
    // With size 100, pivot 0.5 and position 0, the lower offset is -50. Setting it to -70 gives
    // delta -20, size 120 and position -10; the upper offset is still -10 + 60 = 50.
    const Vec2 delta = v - offsetMin();
    sizeDelta_ -= delta;
    anchoredPosition_ += delta * (kOne - pivot_);
    changed();
}

void LayoutRect::setOffsetMax(Vec2 v) {
    const Vec2 delta = v - offsetMax();
    sizeDelta_ += delta;
    anchoredPosition_ += delta * pivot_;
    changed();
}

LayoutRect* LayoutRect::parentRect() const {
    const GameObject* object = gameObject();
    if (object == nullptr) {
        return nullptr;
    }
    for (const GameObject* p = object->parent(); p != nullptr; p = p->parent()) {
        if (LayoutRect* r = p->rect()) {
            return r;
        }
    }
    return nullptr;
}

// Outside a scene the default size stands in, so placements cached there must be dropped once the
// object enters a scene with another canvas size.
Vec2 LayoutRect::canvasSize() const {
    const GameObject* object = gameObject();
    const Scene* scene = object != nullptr ? object->scene() : nullptr;
    return scene != nullptr ? scene->canvasSize() : kDefaultCanvas;
}

LayoutRect::Space LayoutRect::parentSpace(const LayoutRect** parentOut) const {
    const LayoutRect* parent = parentRect();
    if (parentOut != nullptr) {
        *parentOut = parent;
    }
    if (parent != nullptr) {
        const Resolved p = parent->resolve();
        return {p.size, Vec2{} - parent->pivot_ * p.size, p.worldPivot, p.worldScale};
    }
    // A top-level rectangle is laid out on the canvas, whose pivot is its lower-left corner.
    return {canvasSize(), Vec2{}, Vec2{}, kOne};
}

LayoutRect::Resolved LayoutRect::resolve() const {
    if (fresh()) {
        return cache_;
    }
    const LayoutRect* parent = nullptr;
    const Space space = parentSpace(&parent);
    Resolved r;
    r.size = space.parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    r.worldPivot = space.parentWorldPivot +
                   space.parentWorldScale * (anchorReference(space) + anchoredPosition_);
    r.worldScale = space.parentWorldScale * localScale_;
    cache_ = r;
    cacheGeneration_ = generation_;
    wideAbove_ = parent == nullptr ? nullptr : parent->wide_ ? parent : parent->wideAbove_;
    resolvedAt_ = clock_;
    return r;
}

Vec2 LayoutRect::anchorReference(const Space& space) const {
    // Anchors 0.2 and 0.6 with pivot 0.5 give the fraction 0.4. In a parent 1000 wide whose pivot
    // is its centre, that is -500 + 400 = -100 from the parent's pivot.
    const Vec2 fraction = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    return space.parentMin + space.parentSize * fraction;
}

Vec2 LayoutRect::size() const {
    return resolve().size;
}

void LayoutRect::setSize(Vec2 newSize) {
    const Vec2 delta = newSize - size();
    // The growth is split by the pivot so that the two position shifts cancel. From 100 to 140
    // with pivot 0.25, the lower offset drops by 10 (position -7.5) and the upper rises by 30
    // (position +7.5).
    setOffsetMin(offsetMin() - delta * pivot_);
    setOffsetMax(offsetMax() + delta * (kOne - pivot_));
}

Rect LayoutRect::localRect() const {
    const Vec2 s = size();
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

Vec2 LayoutRect::localPosition() const {
    const Space space = parentSpace();
    return anchorReference(space) + anchoredPosition_;
}

void LayoutRect::setLocalPosition(Vec2 position) {
    const Space space = parentSpace();
    anchoredPosition_ = position - anchorReference(space);
    changed();
}

Vec2 LayoutRect::worldPosition() const {
    return resolve().worldPivot;
}

void LayoutRect::setWorldPosition(Vec2 position) {
    const Space space = parentSpace();
    const Vec2 s = space.parentWorldScale;
    // Undoes the parent's scale. On an axis scaled to zero there is nothing to divide by, so the
    // parent's pivot is taken.
    const Vec2 local{s.x != 0.0f ? (position.x - space.parentWorldPivot.x) / s.x : 0.0f,
                     s.y != 0.0f ? (position.y - space.parentWorldPivot.y) / s.y : 0.0f};
    anchoredPosition_ = local - anchorReference(space);
    changed();
}

Vec2 LayoutRect::worldScale() const {
    return resolve().worldScale;
}

Vec2 LayoutRect::worldScaleUnresolved() const {
    // The rectangles up to the nearest one with a cached placement, this one first; the scale
    // is then multiplied from the top down, in the order resolve() multiplies it.
    constexpr std::size_t kMaxDepth = 32;
    const LayoutRect* chain[kMaxDepth];
    std::size_t depth = 0;
    Vec2 scale = kOne;
    for (const LayoutRect* r = this; r != nullptr; r = r->parentRect()) {
        if (r->fresh()) {
            scale = r->cache_.worldScale;
            break;
        }
        if (depth == kMaxDepth) {
            return worldScale();
        }
        chain[depth++] = r;
    }
    while (depth > 0) {
        scale = scale * chain[--depth]->localScale_;
    }
    return scale;
}

Rect LayoutRect::worldRect() const {
    const Resolved r = resolve();
    // A negative scale still yields a positive width and height. For a pivot at x 540, width 200,
    // scale 0.5 and pivot fraction 0.5, the rectangle is 100 wide and starts at 490.
    const Vec2 scaled{std::fabs(r.size.x * r.worldScale.x), std::fabs(r.size.y * r.worldScale.y)};
    return {r.worldPivot.x - pivot_.x * scaled.x, r.worldPivot.y - pivot_.y * scaled.y, scaled.x,
            scaled.y};
}

}  // namespace engine
