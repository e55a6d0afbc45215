#include "engine/hit_test.hpp"

#include <vector>

#include "engine/canvas.hpp"
#include "engine/game_object.hpp"
#include "engine/group_opacity.hpp"
#include "engine/image.hpp"
#include "engine/layout_rect.hpp"
#include "engine/rect_mask.hpp"
#include "engine/scene.hpp"
#include "engine/scroll_list.hpp"
#include "engine/selectable.hpp"

namespace engine {

namespace {

struct PathState {
    bool canvasesEnabled = true;
    bool served = false;  // an enabled hit-tester is the nearest one above
    bool groupsInteractable = true;
    bool clipped = false;  // a mask above limits taps to `clip`
    Rect clip;
};

struct Candidate {
    Rect rect;  // where a tap reaches it: its rectangle, inside the clip of the masks above
    Selectable* target;    // nullptr: a blocking image or a scroll list
    ScrollList* scroller;  // set for a scroll list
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
            case Kind::Mask:
                if (c->enabled() && object.rect() != nullptr) {
                    const Rect mask = static_cast<const RectMask&>(*c).clipRect();
                    state.clip = state.clipped ? intersection(state.clip, mask) : mask;
                    state.clipped = true;
                }
                break;
            default:
                break;
        }
    }
    if (!state.canvasesEnabled) {
        return;  // nothing below a switched-off canvas is drawn or tappable
    }
    if (state.clipped && state.clip.empty()) {
        return;  // a mask with no room left hides its whole subtree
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
                blocks =
                    blocks || (image.enabled() && image.blocksTaps() && state.groupsInteractable);
            } else if (c->kind() == Kind::Scroller && c->enabled() && state.groupsInteractable) {
                scroller = static_cast<ScrollList*>(c.get());
            }
        }
        const Rect world = object.rect()->worldRect();
        const Rect reach = state.clipped ? intersection(world, state.clip) : world;
        const bool reachable = !state.clipped || !reach.empty();
        if ((selectable != nullptr || blocks) && reachable) {
            out.push_back({reach, selectable, nullptr});
        }
        // After the object's own blocking image, so the list is found above its background.
        if (scroller != nullptr && reachable) {
            out.push_back({reach, nullptr, scroller});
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
