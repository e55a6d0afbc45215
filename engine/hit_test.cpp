#include "engine/hit_test.hpp"

#include <vector>

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/scene.hpp"
#include "engine/scroll_list.hpp"
#include "engine/selectable.hpp"

namespace engine {

namespace {

struct PathState {
    bool canvasesEnabled = true;
    bool served = false;  // an enabled hit-tester is the nearest one above
    bool groupsInteractable = true;
};

struct Candidate {
    Rect rect;
    Selectable* target;      // nullptr: a blocking image or a scroll list
    ScrollList* scroller;    // set for a scroll list
};

void collect(const GameObject& object, PathState state, std::vector<Candidate>& out) {
    using Kind = Component::Kind;
    if (!object.activeInHierarchy()) {
        return;
    }
    for (const auto& c : object.components()) {
        switch (c->kind()) {
            case Kind::Canvas:
                state.canvasesEnabled = state.canvasesEnabled && c->enabled();
                break;
            case Kind::HitTester:
                state.served = c->enabled();
                break;
            case Kind::Group:
                if (c->enabled() && !static_cast<const GroupOpacity&>(*c).interactable()) {
                    state.groupsInteractable = false;
                }
                break;
            default:
                break;
        }
    }
    if (!state.canvasesEnabled) {
        return;  // nothing below a switched-off canvas is drawn or tappable
    }
    if (state.served && object.rect() != nullptr) {
        Selectable* selectable = nullptr;
        ScrollList* scroller = nullptr;
        bool blocks = false;
        for (const auto& c : object.components()) {
            if (c->kind() == Kind::Selectable) {
                auto* s = static_cast<Selectable*>(c.get());
                if (selectable == nullptr && s->enabled() && s->interactable() &&
                    state.groupsInteractable) {
                    selectable = s;
                }
            } else if (c->kind() == Kind::Image) {
                const auto& image = static_cast<const Image&>(*c);
                blocks = blocks || (image.enabled() && image.blocksTaps());
            } else if (c->kind() == Kind::Scroller && c->enabled() && state.groupsInteractable) {
                scroller = static_cast<ScrollList*>(c.get());
            }
        }
        if (selectable != nullptr || blocks) {
            out.push_back({object.rect()->worldRect(), selectable, nullptr});
        }
        // After the object's own blocking image, so the list is found above its background.
        if (scroller != nullptr) {
            out.push_back({object.rect()->worldRect(), nullptr, scroller});
        }
    }
    for (const auto& child : object.children()) {
        collect(*child, state, out);
    }
}

}  // namespace

Selectable* findTapTarget(const Scene& scene, Vec2 canvasPosition) {
    std::vector<Candidate> candidates;
    for (const auto& root : scene.roots()) {
        collect(*root, PathState{}, candidates);
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (it->scroller == nullptr && it->rect.contains(canvasPosition)) {
            return it->target;
        }
    }
    return nullptr;
}

ScrollList* findScrollTarget(const Scene& scene, Vec2 canvasPosition) {
    std::vector<Candidate> candidates;
    for (const auto& root : scene.roots()) {
        collect(*root, PathState{}, candidates);
    }
    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
        if (it->target != nullptr || !it->rect.contains(canvasPosition)) {
            continue;
        }
        return it->scroller;  // the list, or nullptr for a blocking image
    }
    return nullptr;
}

}  // namespace engine
