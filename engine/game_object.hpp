#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/trackable.hpp"

namespace engine {

class LayoutRect;
class Scene;

// A node of the scene tree: a name, an own active flag, a parent, ordered children and ordered
// components. Children and components are owned here (std::unique_ptr). An object is active in
// the hierarchy when it and all its parents are active.
//
// An object may be built detached (std::make_unique<GameObject>), e.g. by a template; it enters
// the scene through Scene::addRoot, GameObject::addChild or Scene::instantiate, and its
// components are live from then on.
class GameObject : public Trackable {
  public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Switching an object off notifies onDisable and ends the frame tasks of every component in
    // its subtree that was active and enabled; switching it on notifies onEnable.
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    Scene* scene() const { return scene_; }
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    GameObject* child(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    std::size_t siblingIndex() const;
    // Moves this object to the end of its parent's children (drawn last, on top).
    void setAsLastSibling();

    // Makes a new empty child at the end of the children.
    GameObject& createChild(std::string name);
    // Takes ownership of a detached object tree and appends it to the children.
    GameObject& addChild(std::unique_ptr<GameObject> child);
    // Moves this object under `newParent` (nullptr: a root of its scene). With
    // keepWorldPosition the layout rectangle is adjusted so the object stays where it is on the
    // canvas; otherwise its local placement is kept. Moving an object under itself or its own
    // subtree is refused (logged).
    void setParent(GameObject* newParent, bool keepWorldPosition = true);
    // Moves this object under `newParent` keeping its world scale, with its rectangle's pivot
    // at `worldPosition` on the canvas: what setParent(newParent, true) followed by
    // rect()->setWorldPosition(worldPosition) gives, without working out the old world
    // position first. An object without a rectangle only moves.
    void setParentAt(GameObject* newParent, Vec2 worldPosition);

    // Adds a component. In a loaded scene its creation step runs at once, and onEnable follows
    // when the object is active.
    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *component;
        attachComponent(std::move(component));
        return ref;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // First component of type T on this object.
    template <class T>
    T* getComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    // First component of type T on this object or its parents, nearest first (inactive included).
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o != nullptr; o = o->parent_) {
            if (T* t = o->getComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    // Every component of type T in this object's subtree, this object first, depth-first in child
    // order, inactive objects included.
    template <class T>
    std::vector<T*> getComponentsInChildren() const {
        std::vector<T*> out;
        collectComponentsInChildren(out);
        return out;
    }
    template <class T>
    void collectComponentsInChildren(std::vector<T*>& out) const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        for (const auto& child : children_) {
            child->collectComponentsInChildren(out);
        }
    }
    // First component of type T in that order.
    template <class T>
    T* getComponentInChildren() const {
        if (T* t = getComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (T* t = child->getComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }

    // The object's layout rectangle (its first LayoutRect), or nullptr.
    LayoutRect* rect() const { return rect_; }

    // Finds a descendant by a path of names relative to this object ("Menu/Start"); the first
    // child of each name is taken. nullptr when there is none.
    GameObject* find(std::string_view path) const;
    // Names from the root down to this object, joined by "/".
    std::string path() const;

    // Deferred destruction of this object and its subtree (at the end of the frame).
    void destroy();
    bool destroyRequested() const { return destroyRequested_; }

  private:
    friend class Scene;
    friend class Component;

    void attachComponent(std::unique_ptr<Component> component);
    // The list that holds this object: its parent's children or its scene's roots (nullptr for
    // a detached root); and this object's place in such a list.
    std::vector<std::unique_ptr<GameObject>>* siblingList() const;
    std::vector<std::unique_ptr<GameObject>>::iterator placeIn(
        std::vector<std::unique_ptr<GameObject>>& list) const;
    // The move of setParent: checks it, then takes this object out of its list and appends it
    // to the new parent's children (or the roots). False when refused or not possible.
    bool relink(GameObject* newParent);
    // After a move: the local scale that gives back `worldScale` under the new parent.
    void restoreWorldScale(Vec2 worldScale);

    std::string name_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyRequested_ = false;
    bool destroying_ = false;
    GameObject* parent_ = nullptr;
    Scene* scene_ = nullptr;
    LayoutRect* rect_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::getComponent() const {
    return object_ != nullptr ? object_->getComponent<T>() : nullptr;
}

}  // namespace engine
