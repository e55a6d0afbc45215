#include "engine/draw_list.hpp"

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/particle_effect.hpp"
#include "engine/scene.hpp"
#include "engine/selectable.hpp"
#include "engine/text_label.hpp"

namespace engine {

namespace {

Color imageColor(const GameObject& object, const Image& image) {
    Color color = image.color();
    for (const auto& c : object.components()) {
        if (const auto* s = dynamic_cast<const Selectable*>(c.get());
            s != nullptr && !s->interactable() && s->targetImage() == &image) {
            color = color * s->disabledTint();
        }
    }
    return color;
}

void collect(const GameObject& object, float alpha, std::vector<DrawItem>& out) {
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& c : object.components()) {
        if (const auto* canvas = dynamic_cast<const Canvas*>(c.get())) {
            if (!canvas->enabled()) {
                return;
            }
        } else if (const auto* group = dynamic_cast<const GroupOpacity*>(c.get())) {
            if (group->enabled()) {
                alpha *= group->alpha();
            }
        }
    }
    if (const LayoutRect* rect = object.rect()) {
        const Rect world = rect->worldRect();
        for (const auto& c : object.components()) {
            if (!c->enabled()) {
                continue;
            }
            if (const auto* image = dynamic_cast<const Image*>(c.get())) {
                Color color = imageColor(object, *image);
                color.a *= alpha;
                out.push_back({DrawItem::Kind::Image, world, color, image->picture().get(), nullptr,
                               nullptr, alpha});
            } else if (const auto* text = dynamic_cast<const TextLabel*>(c.get())) {
                Color color = text->color();
                color.a *= alpha;
                out.push_back({DrawItem::Kind::Text, world, color, nullptr, text, nullptr, alpha});
            } else if (const auto* effect = dynamic_cast<const ParticleEffect*>(c.get());
                       effect != nullptr && effect->isPlaying()) {
                out.push_back({DrawItem::Kind::Particles, world, Color::white(), nullptr, nullptr,
                               effect, alpha});
            }
        }
    }
    for (const auto& child : object.children()) {
        collect(*child, alpha, out);
    }
}

}  // namespace

void collectDrawList(const Scene& scene, std::vector<DrawItem>& out) {
    out.clear();
    for (const auto& root : scene.roots()) {
        collect(*root, 1.0f, out);
    }
}

}  // namespace engine
