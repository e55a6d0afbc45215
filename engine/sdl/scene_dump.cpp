/*
 * Turns the objects of a scene into plain DumpEntry values and passes them on as JSON text.
 * collectSceneDump visits the objects and copies what their components hold, and sceneDumpJson
 * adds the frame number and canvas size before formatSceneDump writes the document. An optional
 * field stays empty when its component is absent, which is how the formatter knows to leave out
 * the key.
 */
#include "engine/sdl/scene_dump.hpp"

#include "engine/button.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "engine/text_label.hpp"
#include "engine/toggle.hpp"

namespace engine::sdl {
namespace {

// The opacity the groups of the object and its parents give what it draws.
float groupAlpha(const GameObject& object) {
    float alpha = 1.0F;
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        if (const auto* group = o->getComponent<GroupOpacity>();
            group != nullptr && group->enabled()) {
            // Nested groups multiply: 0.5 inside 0.4 gives 0.2. A disabled group leaves the
            // product unchanged.
            alpha *= group->alpha();
        }
    }
    return alpha;
}

}  // namespace

std::vector<DumpEntry> collectSceneDump(const Scene& scene) {
    const float canvasHeight = scene.canvasSize().y;
    std::vector<DumpEntry> entries;
    scene.forEachObject([&](const GameObject& object) {
        DumpEntry e;
        e.path = object.path();
        e.active = object.activeInHierarchy();
        if (const LayoutRect* rect = object.rect()) {
            const Rect r = rect->worldRect();
            // The top edge r.y + r.h becomes the distance from the canvas top: on a canvas 100
            // high, y 10 with h 20 gives 70.
            e.rect = std::array{r.x, canvasHeight - (r.y + r.h), r.w, r.h};
        }
        if (const auto* label = object.getComponent<TextLabel>()) {
            e.text = label->text();
            Color c = label->color();
            // Must come before the font is filled in, since the outline's alpha is multiplied by
            // c.a too.
            c.a *= groupAlpha(object);
            const Color o = label->outlineColor();
            e.font = DumpEntry::Font{label->fontSize(),
                                     {c.r, c.g, c.b, c.a},
                                     label->outlineWidth(),
                                     {o.r, o.g, o.b, o.a * c.a}};
        }
        if (const auto* image = object.getComponent<Image>()) {
            // Unlike a label's colour, this tint leaves out the opacity of groups.
            const Color c = image->color();
            e.image = DumpEntry::Image{image->enabled(), {c.r, c.g, c.b, c.a}};
        }
        if (const auto* button = object.getComponent<Button>()) {
            e.buttonInteractable = button->interactable();
        }
        if (const auto* toggle = object.getComponent<Toggle>()) {
            e.toggleOn = toggle->isOn();
        }
        if (const auto* group = object.getComponent<GroupOpacity>()) {
            e.alpha = group->alpha();
        }
        entries.push_back(std::move(e));
    });
    return entries;
}

std::string sceneDumpJson(const Scene& scene, long long frame) {
    const Vec2 canvas = scene.canvasSize();
    return formatSceneDump(static_cast<int>(frame), canvas.x, canvas.y, collectSceneDump(scene));
}

}  // namespace engine::sdl
