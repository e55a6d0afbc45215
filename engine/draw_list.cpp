/*
 * Flattens the scene tree into the back-to-front list that gets drawn. collectDrawList empties the
 * list and starts collect at each root, which goes depth-first and appends an object's own items
 * before those of its children. Group opacity, mask clip and held-widget squeeze travel down as
 * by-value arguments, so what one object changes reaches its subtree but not its siblings. Items
 * hold raw pointers to pictures, labels and effects, so the list must not outlive them.
 */
#include "engine/draw_list.hpp"

#include <algorithm>

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/scene.hpp"
#include "engine/selectable.hpp"
#include "engine/text_label.hpp"

namespace engine {

namespace {

using Kind = Component::Kind;

}  // namespace

Color hoverColor(Color c) {
    // A see-through button (a ghost on the background) shows more of itself; any other turns a
    // little darker, which keeps its white caption as readable as before (a press darkens more).
    if (c.a < 0.5f) {
        // An alpha of 0.3 becomes 0.54; the colour itself is kept.
        return {c.r, c.g, c.b, std::min(1.0f, c.a * 1.8f)};
    }
    constexpr float kDarken = 0.9f;
    return {c.r * kDarken, c.g * kDarken, c.b * kDarken, c.a};
}

namespace {

// Only a selectable on the image's own object that targets this image tints it. Disabled wins over
// pressed, and pressed over hovered.
Color imageColor(const GameObject& object, const Image& image) {
    Color color = image.color();
    for (const auto& c : object.components()) {
        if (c->kind() == Kind::Selectable) {
            const auto& s = static_cast<const Selectable&>(*c);
            if (s.targetImage() != &image) {
                continue;
            }
            if (!s.interactable()) {
                color = color * s.disabledTint();
            } else if (s.pressed()) {
                color = color * s.pressedTint();
            } else if (s.hovered()) {
                color = hoverColor(color);
            }
        }
    }
    return color;
}

// What the masks above an object leave of the canvas.
struct Clip {
    bool clipped = false;
    // Means nothing until `clipped` is set.
    Rect rect;
};

// A scale about a point that a held widget applies to the drawing of its subtree:
// p -> p * scale + offset.
struct Squeeze {
    float scale = 1.0f;
    Vec2 offset{};

    Rect apply(const Rect& r) const {
        return {r.x * scale + offset.x, r.y * scale + offset.y, r.w * scale, r.h * scale};
    }
    // One by `s` about `centre` (in unsqueezed units), then this one.
    Squeeze inner(float s, Vec2 centre) const {
        // Shrinking about `centre` is p * s + centre * (1 - s); putting that through this squeeze
        // gives the scale and offset here. From the identity, s = 0.9 about (100, 50) gives offset
        // (10, 5), so the centre stays put: 100 * 0.9 + 10 = 100.
        return {scale * s, centre * ((1.0f - s) * scale) + offset};
    }
};

// The pressed scale of a held widget on this object, or 1.
float pressedScaleOf(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (c->kind() == Kind::Selectable) {
            const auto& s = static_cast<const Selectable&>(*c);
            if (s.pressed() && s.interactable() && s.enabled()) {
                return s.pressedScale();
            }
        }
    }
    return 1.0f;
}

void collect(const GameObject& object, float alpha, Clip clip, Squeeze squeeze,
             std::vector<DrawItem>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    // This pass finishes before anything is appended, so a canvas, group or mask also affects its
    // own object's items, wherever it stands among the components.
    for (const auto& c : object.components()) {
        if (c->kind() == Kind::Canvas && !c->enabled()) {
            return;
        }
        if (c->kind() == Kind::Group && c->enabled()) {
            alpha *= static_cast<const GroupOpacity&>(*c).alpha();
        }
        if (c->kind() == Kind::Mask && c->enabled() && object.rect() != nullptr) {
            const Rect mask = static_cast<const RectMask&>(*c).clipRect();
            // The outermost mask is taken as it is, since there is no earlier clip to intersect; a
            // nested one can only narrow the clip.
            clip.rect = clip.clipped ? intersection(clip.rect, mask) : mask;
            clip.clipped = true;
        }
    }
    if (clip.clipped && clip.rect.empty()) {
        return;  // nothing of the subtree can show
    }
    // An object without a rectangle draws nothing itself, but its children are still visited.
    if (const LayoutRect* rect = object.rect()) {
        Rect world = rect->worldRect();
        if (const float s = pressedScaleOf(object); s != 1.0f) {
            // Needs the centre before `world` is squeezed below, as inner() expects unsqueezed
            // units. The children inherit the result.
            squeeze = squeeze.inner(s, world.center());
        }
        world = squeeze.apply(world);
        for (const auto& c : object.components()) {
            if (!c->enabled()) {
                continue;
            }
            switch (c->kind()) {
                case Kind::Image: {
                    const auto& image = static_cast<const Image&>(*c);
                    // Skipped because an item with a null picture would be drawn as a plain
                    // coloured rectangle.
                    if (image.awaitingPicture()) {
                        break;
                    }
                    Color color = imageColor(object, image);
                    color.a *= alpha;
                    out.push_back({DrawItem::Kind::Image, world, color, image.picture().get(),
                                   nullptr, nullptr, alpha, clip.clipped, clip.rect,
                                   squeeze.scale});
                    break;
                }
                case Kind::Text: {
                    const auto& text = static_cast<const TextLabel&>(*c);
                    Color color = text.color();
                    color.a *= alpha;
                    out.push_back({DrawItem::Kind::Text, world, color, nullptr, &text, nullptr,
                                   alpha, clip.clipped, clip.rect, squeeze.scale});
                    break;
                }
                case Kind::Particles: {
                    const auto& effect = static_cast<const ParticleEffect&>(*c);
                    if (effect.isPlaying()) {
                        // The colour stays plain white; group opacity reaches the particles only
                        // through the item's `opacity`.
                        out.push_back({DrawItem::Kind::Particles, world, Color::white(), nullptr,
                                       nullptr, &effect, alpha, clip.clipped, clip.rect,
                                       squeeze.scale});
                    }
                    break;
                }
                default:
                    break;
            }
        }
    }
    for (const auto& child : object.children()) {
        collect(*child, alpha, clip, squeeze, out);
    }
}

}  // namespace

void collectDrawList(const Scene& scene, std::vector<DrawItem>& out) {
    out.clear();
    for (const auto& root : scene.roots()) {
        collect(*root, 1.0f, Clip{}, Squeeze{}, out);
    }
}

}  // namespace engine
