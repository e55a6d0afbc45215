/*
 * Keeps the scene tree consistent while objects are added, moved, switched and destroyed. An
 * object in a scene is owned by one list, its parent's children or the scene's roots, and a move
 * carries its unique_ptr from one list to the end of another. After a move the layout is told
 * first and the scene refreshes the subtree last. A detached tree has no scene, so its active
 * flags are recomputed directly and nobody is notified.
 */
#include "engine/game_object.hpp"

#include <algorithm>

#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/scene.hpp"
#include "engine/visual_changes.hpp"

namespace engine {

GameObject::GameObject(std::string name) : name_(std::move(name)) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    markVisualChange();
    if (scene_ != nullptr) {
        scene_->refreshSubtree(*this);
    } else {
        Scene::updateActiveFlags(*this);
    }
}

std::vector<std::unique_ptr<GameObject>>* GameObject::siblingList() const {
    if (parent_ != nullptr) {
        return &parent_->children_;
    }
    return scene_ != nullptr ? &scene_->roots_ : nullptr;
}

std::vector<std::unique_ptr<GameObject>>::iterator GameObject::placeIn(
    std::vector<std::unique_ptr<GameObject>>& list) const {
    return std::find_if(list.begin(), list.end(),
                        [this](const std::unique_ptr<GameObject>& p) { return p.get() == this; });
}

// The index is found by a linear search. A detached root also gives 0, so 0 alone does not prove
// that the object is first in a list.
std::size_t GameObject::siblingIndex() const {
    std::vector<std::unique_ptr<GameObject>>* list = siblingList();
    if (list == nullptr) {
        return 0;
    }
    const auto it = placeIn(*list);
    return it != list->end() ? static_cast<std::size_t>(it - list->begin()) : 0;
}

void GameObject::setAsLastSibling() {
    std::vector<std::unique_ptr<GameObject>>* list = siblingList();
    if (list == nullptr) {
        return;
    }
    auto it = placeIn(*list);
    if (it != list->end() && it + 1 != list->end()) {
        // Rotating keeps the order of the others: moving B in A B C D gives A C D B. An object
        // already last is left alone and marks no visual change.
        std::rotate(it, it + 1, list->end());
        markVisualChange();
    }
}

GameObject& GameObject::createChild(std::string name) {
    return addChild(std::make_unique<GameObject>(std::move(name)));
}

GameObject& GameObject::addChild(std::unique_ptr<GameObject> child) {
    // Taken before the move below empties `child`, which must not be null.
    GameObject& ref = *child;
    child->parent_ = this;
    children_.push_back(std::move(child));
    LayoutRect::treeMoved(ref);
    if (scene_ != nullptr) {
        scene_->enterScene(ref);
    } else {
        Scene::updateActiveFlags(ref);
    }
    return ref;
}

bool GameObject::relink(GameObject* newParent) {
    // Meeting this object on the way up from the new parent means the move would close a loop,
    // with the subtree owning itself and cut off from the roots. The walk includes `newParent`
    // itself.
    for (const GameObject* p = newParent; p != nullptr; p = p->parent_) {
        if (p == this) {
            logError("cannot move '" + path() + "' under its own subtree");
            return false;
        }
    }
    if (destroying_) {
        logWarning("ignored moving '" + path() + "' while it is being destroyed");
        return false;
    }
    if (scene_ == nullptr || (newParent != nullptr && newParent->scene_ != scene_)) {
        logError("setParent moves objects within one scene; use addChild for a detached object");
        return false;
    }
    // Must be looked up before parent_ changes, since siblingList() goes by the current parent. It
    // cannot be null here because scene_ was checked above.
    std::vector<std::unique_ptr<GameObject>>& from = *siblingList();
    auto it = placeIn(from);
    if (it == from.end()) {
        return false;
    }
    // Ownership is taken out before the erase; erasing the slot while it still held the pointer
    // would free this object in the middle of its own method.
    std::unique_ptr<GameObject> self = std::move(*it);
    from.erase(it);
    parent_ = newParent;
    (newParent != nullptr ? newParent->children_ : scene_->roots_).push_back(std::move(self));
    LayoutRect::treeMoved(*this);
    return true;
}

// Needs a rectangle and must run after relink(), because it divides by the scale of the new
// parent. World scale 2 under a parent of 0.5 gives local 4. An axis on which the parent's scale
// is 0 cannot be solved and falls back to 1.
void GameObject::restoreWorldScale(Vec2 worldScale) {
    const LayoutRect* parentRect = rect_->parentRect();
    const Vec2 parentScale = parentRect != nullptr ? parentRect->worldScale() : Vec2{1, 1};
    rect_->setLocalScale({parentScale.x != 0.0f ? worldScale.x / parentScale.x : 1.0f,
                          parentScale.y != 0.0f ? worldScale.y / parentScale.y : 1.0f});
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPosition) {
    if (newParent == parent_) {
        return;
    }
    const bool keep = keepWorldPosition && rect_ != nullptr;
    // Read before relink(), as both world values depend on the old parents.
    const Vec2 worldPosition = keep ? rect_->worldPosition() : Vec2{};
    const Vec2 worldScale = keep ? rect_->worldScale() : Vec2{1, 1};
    if (!relink(newParent)) {
        return;
    }
    if (keep) {
        restoreWorldScale(worldScale);
        rect_->setWorldPosition(worldPosition);
    }
    markVisualChange();
    // Comes last so that an onEnable or onDisable it triggers finds the object already in its
    // final place.
    scene_->refreshSubtree(*this);
}

void GameObject::setParentAt(GameObject* newParent, Vec2 worldPosition) {
    // Unlike setParent(), an unchanged parent still leads to the object being placed.
    if (newParent == parent_) {
        if (rect_ != nullptr) {
            rect_->setWorldPosition(worldPosition);
        }
        return;
    }
    // Only the scale is kept, so the old placement's position is never needed.
    const Vec2 worldScale = rect_ != nullptr ? rect_->worldScaleUnresolved() : Vec2{1, 1};
    const bool moved = relink(newParent);
    if (moved && rect_ != nullptr) {
        restoreWorldScale(worldScale);
    }
    // A refused move still places the object where it was asked to be.
    if (rect_ != nullptr) {
        rect_->setWorldPosition(worldPosition);
    }
    if (moved) {
        markVisualChange();
        scene_->refreshSubtree(*this);
    }
}

void GameObject::attachComponent(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.object_ = this;
    // The first rectangle wins; a later one is stored as a component but does not replace rect_.
    if (rect_ == nullptr) {
        if (ref.kind() == Component::Kind::Rect) {
            rect_ = static_cast<LayoutRect*>(&ref);
            LayoutRect::layoutChanged();
        }
    }
    components_.push_back(std::move(component));
    if (scene_ != nullptr) {
        // Called once the component is in the list, so its creation step can already find it
        // through getComponent().
        scene_->componentAdded(ref);
    }
}

// Takes one name per step without going back: "A/B" fails if the first A has no B, even when a
// second A has one. An empty path gives this object, and a trailing slash is ignored.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const GameObject* next = nullptr;
        for (const auto& child : current->children_) {
            if (child->name_ == name) {
                next = child.get();
                break;
            }
        }
        if (next == nullptr) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<GameObject*>(current);
}

std::string GameObject::path() const {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = this; o != nullptr; o = o->parent_) {
        chain.push_back(o);
    }
    std::string out;
    // The chain was gathered from this object up, so it is read backwards to start at the root.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!out.empty()) {
            out += '/';
        }
        out += (*it)->name_;
    }
    return out;
}

void GameObject::destroy() {
    if (scene_ != nullptr) {
        scene_->requestDestroy(*this);
    } else {
        logWarning("destroy of detached object '" + name_ + "' ignored; its owner frees it");
    }
}

}  // namespace engine
