/*
 * Moves components through awake, onEnable, start, update, onDisable and onDestroy as their
 * objects enter the tree, switch on and off, and leave it. Changes of state funnel into refresh(),
 * which compares what a component should be with what it was last told and sends the one
 * notification that closes the gap. Starts and destroy requests wait in queues that
 * runPendingStarts and runDestroys drain, while awake and the enable notifications run on the
 * spot. Callbacks may add or switch things while a loop is running, so the loops around them walk
 * a list gathered beforehand or go by index.
 */
#include "engine/scene.hpp"

#include <algorithm>

#include "engine/guard.hpp"
#include "engine/layout_rect.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/visual_changes.hpp"

namespace engine {

namespace {

// Appends in preorder, so a parent stands before its descendants and hears of awake and onEnable
// first. The pointers are raw: a list is good only while its objects exist.
void collectObjects(GameObject& root, std::vector<GameObject*>& out) {
    out.push_back(&root);
    for (std::size_t i = 0; i < root.childCount(); ++i) {
        collectObjects(*root.child(i), out);
    }
}

}  // namespace

Scene::Scene(Runtime& runtime) : runtime_(runtime) {}

Scene::~Scene() {
    // Runs in the destructor's body, while the members still exist, because onDisable and
    // onDestroy may call back into the scene. After an earlier teardown() this returns at once.
    teardown();
}

GameObject& Scene::createRoot(std::string name) {
    return addRoot(std::make_unique<GameObject>(std::move(name)));
}

GameObject& Scene::addRoot(std::unique_ptr<GameObject> root) {
    // Taken before the move below empties `root`; the object itself stays at the same address.
    GameObject& ref = *root;
    root->parent_ = nullptr;
    roots_.push_back(std::move(root));
    enterScene(ref);
    return ref;
}

GameObject* Scene::instantiate(const Template& tmpl, GameObject* parent) {
    std::unique_ptr<GameObject> copy;
    detail::guarded("template", nullptr, [&] { copy = tmpl.build(); });
    if (!copy) {
        return nullptr;
    }
    // Tested after the build, so a rejected copy is freed by its unique_ptr without having entered
    // the scene or received a callback.
    if (parent != nullptr && parent->scene_ != this) {
        logError("instantiate: the parent is not in this scene");
        return nullptr;
    }
    return parent != nullptr ? &parent->addChild(std::move(copy)) : &addRoot(std::move(copy));
}

void Scene::load() {
    if (loaded_) {
        return;
    }
    // Set before the callbacks: refresh() sends no onEnable until it is true, and objects that an
    // awake() adds must get their own creation steps at once.
    loaded_ = true;
    std::vector<GameObject*> all;
    for (const auto& root : roots_) {
        collectObjects(*root, all);
    }
    awakeObjects(all);
    markVisualChange();
}

// For "A/B/C" the root named "A" is asked for "B/C"; without a slash the whole path is the root's
// name. The first root with that name decides: a later one of the same name is not tried, even
// when the rest of the path is not found.
GameObject* Scene::find(std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    for (const auto& root : roots_) {
        if (root->name() == first) {
            return slash == std::string_view::npos ? root.get()
                                                   : root->find(path.substr(slash + 1));
        }
    }
    return nullptr;
}

bool Scene::updateActiveFlags(GameObject& root) {
    bool changed = false;
    // A root counts as having an active parent. The parent's flag must be current before its
    // children are computed, which the top-down walk ensures.
    const bool parentActive = root.parent_ == nullptr || root.parent_->activeInHierarchy_;
    const bool active = root.activeSelf_ && parentActive;
    if (active != root.activeInHierarchy_) {
        root.activeInHierarchy_ = active;
        changed = true;
    }
    for (const auto& child : root.children_) {
        // The recursive call stands left of `||` so that it runs for every child. The other way
        // round, the first change would short-circuit the rest and leave later siblings with stale
        // flags.
        changed = updateActiveFlags(*child) || changed;
    }
    return changed;
}

void Scene::setCanvasSize(Vec2 size) {
    canvasSize_ = size;
    LayoutRect::layoutChanged();
}

void Scene::enterScene(GameObject& root) {
    // Rectangles at the top of the tree are laid out on this scene's canvas from now on.
    LayoutRect::layoutChanged();
    std::vector<GameObject*> objects;
    collectObjects(root, objects);
    // Must precede the awake pass, since refresh() reads activeInHierarchy_ to decide on onEnable.
    updateActiveFlags(root);
    for (GameObject* object : objects) {
        object->scene_ = this;
        object->setLive(true);
        for (const auto& c : object->components_) {
            c->setLive(true);
            // SIZE_MAX marks a component that is not registered. One dropped by runDestroys holds
            // SIZE_MAX - 1 and is passed over here, so entering again does not put it back.
            if (c->updateSlot_ == SIZE_MAX) {
                c->updateSlot_ = updatables_.size();
                updatables_.push_back(c.get());
            }
        }
    }
    markVisualChange();
    // Before load() the objects are just registered; load() then gives them their creation steps
    // together with the rest of the tree.
    if (loaded_) {
        awakeSubtree(root);
    }
}

void Scene::awakeSubtree(GameObject& root) {
    std::vector<GameObject*> objects;
    collectObjects(root, objects);
    awakeObjects(objects);
}

void Scene::awakeObjects(const std::vector<GameObject*>& objects) {
    // Creation steps of all the objects first, then the enable notifications. The components are
    // listed first because a creation step may add components (which get their own at once).
    std::vector<Component*> components;
    for (GameObject* object : objects) {
        for (const auto& c : object->components_) {
            components.push_back(c.get());
        }
    }
    for (Component* c : components) {
        if (!c->awoken_ && c->live()) {
            // Set before the call, so a nested pass started from inside awake() does not run it a
            // second time.
            c->awoken_ = true;
            detail::guarded("awake", c, [c] { c->awake(); });
        }
    }
    for (GameObject* object : objects) {
        if (object->live()) {
            // By index with the size read again at each step, because onEnable may add components
            // to this object. A component that was already notified is left alone by refresh().
            for (std::size_t i = 0; i < object->components_.size(); ++i) {
                refresh(*object->components_[i]);
            }
        }
    }
}

std::vector<GameObject*> Scene::takeObjectList() {
    if (spareObjectLists_.empty()) {
        return {};
    }
    // Moved out together with its capacity and removed from the spares, so a nested walk cannot be
    // handed the same list.
    std::vector<GameObject*> list = std::move(spareObjectLists_.back());
    spareObjectLists_.pop_back();
    return list;
}

void Scene::giveBack(std::vector<GameObject*> list) {
    // clear() keeps the capacity, which is what makes the list worth keeping.
    list.clear();
    spareObjectLists_.push_back(std::move(list));
}

void Scene::refreshSubtree(GameObject& root) {
    // With no flag changed there is nobody to notify. Switching on an object under an inactive
    // parent ends here: activeInHierarchy_ was false and stays false.
    if (!updateActiveFlags(root)) {
        return;
    }
    if (root.children_.empty()) {
        // One object (a pooled effect, a label): no list needed.
        if (!root.activeInHierarchy_) {
            stopTasks(root);
        }
        for (std::size_t i = 0; i < root.components_.size(); ++i) {
            refresh(*root.components_[i]);
        }
        return;
    }
    std::vector<GameObject*> objects = takeObjectList();
    collectObjects(root, objects);
    // Tasks end when their object is switched off, before anyone hears of it.
    for (GameObject* object : objects) {
        if (!object->activeInHierarchy_) {
            stopTasks(*object);
        }
    }
    // The notifications may switch objects on or off, and so walk again (with another list).
    for (GameObject* object : objects) {
        for (std::size_t i = 0; i < object->components_.size(); ++i) {
            refresh(*object->components_[i]);
        }
    }
    giveBack(std::move(objects));
}

// Safe to call repeatedly: notifiedEnabled_ records the last notification sent, and nothing
// happens while it agrees with `want`. Callers change a flag first and then call this, as
// destroyNow does with destroying_ to bring about onDisable.
void Scene::refresh(Component& c) {
    GameObject* object = c.object_;
    const bool want = loaded_ && c.awoken_ && !c.onDestroyCalled_ && c.live() && c.enabled_ &&
                      object != nullptr && object->activeInHierarchy_ && !object->destroying_;
    if (want && !c.notifiedEnabled_) {
        // Flipped before the callback, so if onEnable leads back here with the component switched
        // off, the nested call sends onDisable instead of a second onEnable.
        c.notifiedEnabled_ = true;
        // Switching off and on again before the start step has run finds pendingStart_ still set
        // and adds no second entry.
        if (!c.started_ && !c.pendingStart_) {
            c.pendingStart_ = true;
            pendingStarts_.push_back(&c);
        }
        detail::guarded("onEnable", &c, [&c] { c.onEnable(); });
    } else if (!want && c.notifiedEnabled_) {
        c.notifiedEnabled_ = false;
        detail::guarded("onDisable", &c, [&c] { c.onDisable(); });
    }
}

// In a loaded scene awake has run by the time this returns, and onEnable too if the object is
// active. Before loading, the component is registered and waits for load().
void Scene::componentAdded(Component& c) {
    c.setLive(true);
    c.updateSlot_ = updatables_.size();
    updatables_.push_back(&c);
    markVisualChange();
    if (loaded_) {
        c.awoken_ = true;
        detail::guarded("awake", &c, [&c] { c.awake(); });
        refresh(c);
    }
}

void Scene::requestDestroy(GameObject& object) {
    if (object.destroyRequested_ || object.destroying_) {
        return;
    }
    // Keeps repeated requests from queueing the object twice. The queue holds handles, so an
    // object that has gone with its parent in the meantime is skipped by runDestroys.
    object.destroyRequested_ = true;
    destroyObjects_.emplace_back(&object);
}

void Scene::requestDestroy(Component& component) {
    if (component.destroyRequested_ || component.onDestroyCalled_) {
        return;
    }
    component.destroyRequested_ = true;
    destroyComponents_.emplace_back(&component);
}

void Scene::runPendingStarts() {
    // The size is read again each time, so starts queued by a start step run in this same pass.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c == nullptr) {
            continue;
        }
        // The entry is released before the call, so that forget() has nothing left to clear for
        // this component.
        c->pendingStart_ = false;
        pendingStarts_[i] = nullptr;
        // A component switched off before its start is dropped, not started. With pendingStart_
        // now false, the next onEnable queues it again.
        if (c->started_ || !c->notifiedEnabled_) {
            continue;
        }
        c->started_ = true;
        detail::guarded("start", c, [c] { c->start(); });
    }
    pendingStarts_.clear();
}

// Queued starts and destroys count whatever `only` is. The rest is the test of runUpdates plus
// updatesWithoutInput(), so a component that just waits for input does not keep frames coming.
bool Scene::needsNextFrame(const GameObject* only) const {
    if (!pendingStarts_.empty() || !destroyObjects_.empty() || !destroyComponents_.empty()) {
        return true;
    }
    return std::any_of(updatables_.begin(), updatables_.end(), [only](const Component* c) {
        return c != nullptr && c->wantsUpdate_ && c->started_ && c->notifiedEnabled_ &&
               c->updatesWithoutInput() && runsWhile(only, *c);
    });
}

void Scene::runUpdates(const GameObject* only) {
    // Fixed up front: components registered by an update are not visited in this pass.
    const std::size_t count = updatables_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updatables_[i];
        if (c == nullptr || !c->wantsUpdate_ || !c->started_ || !c->notifiedEnabled_ ||
            !runsWhile(only, *c)) {
            continue;
        }
        detail::guarded("update", c, [c] { c->update(); });
        // The entry is only marked as removable here. Compacting now would shift the slots under
        // this loop, so runDestroys does it.
        if (!c->wantsUpdate_) {
            updatablesHoles_ = true;
        }
    }
}

// Components go before objects. Requests made by callbacks join the running loop, except that a
// component requested during the object loop stays queued for the next call, which needsNextFrame
// reports.
void Scene::runDestroys() {
    for (std::size_t i = 0; i < destroyComponents_.size(); ++i) {
        if (Component* c = destroyComponents_[i].get()) {
            destroyComponentNow(*c);
        }
    }
    destroyComponents_.clear();
    for (std::size_t i = 0; i < destroyObjects_.size(); ++i) {
        if (GameObject* object = destroyObjects_[i].get()) {
            destroyNow(*object);
        }
    }
    destroyObjects_.clear();
    if (updatablesHoles_) {
        // Drop destroyed components and those that need no per-frame calls.
        std::size_t out = 0;
        // Compacts in place and keeps the order. With entries in slots 0 and 2 and a hole at 1,
        // the second moves to slot 1 and its updateSlot_ changes from 2 to 1, so forget() can
        // still find it.
        for (Component* c : updatables_) {
            if (c != nullptr && c->wantsUpdate_) {
                c->updateSlot_ = out;
                updatables_[out++] = c;
            } else if (c != nullptr) {
                c->updateSlot_ = SIZE_MAX - 1;  // registered once, never again
            }
        }
        updatables_.resize(out);
        updatablesHoles_ = false;
    }
}

void Scene::stopTasks(Component& c) {
    if (c.taskCount_ > 0) {
        runtime_.tasks().stopAll(c);
    }
}

void Scene::stopTasks(GameObject& object) {
    for (const auto& c : object.components_) {
        stopTasks(*c);
    }
}

// Clears the raw pointers to the component from both lists; it must run before the component is
// freed.
void Scene::forget(Component& c) {
    stopTasks(c);
    if (c.pendingStart_) {
        // Replaced by null, not erased, because runPendingStarts may be walking this list by
        // index.
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), &c,
                     static_cast<Component*>(nullptr));
        c.pendingStart_ = false;
    }
    // The bounds test rejects the two marker values SIZE_MAX and SIZE_MAX - 1. The hole left here
    // keeps other slots valid until the next compaction.
    if (c.updateSlot_ < updatables_.size() && updatables_[c.updateSlot_] == &c) {
        updatables_[c.updateSlot_] = nullptr;
        updatablesHoles_ = true;
    }
    c.updateSlot_ = SIZE_MAX;
}

// Works in phases over the whole subtree, so every onDisable comes before the first onDestroy and
// nothing is freed until the callbacks are over.
void Scene::destroyNow(GameObject& object) {
    if (object.destroying_) {
        return;
    }
    std::vector<GameObject*> objects;
    collectObjects(object, objects);
    // Marking all objects first makes refresh() below want them off, and makes a destroyNow() on
    // one of them from a callback return at once.
    for (GameObject* o : objects) {
        o->destroying_ = true;
    }
    for (GameObject* o : objects) {
        stopTasks(*o);
    }
    for (GameObject* o : objects) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            refresh(*o->components_[i]);  // onDisable for the enabled ones
        }
    }
    for (GameObject* o : objects) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->awoken_ && !c->onDestroyCalled_) {
                c->onDestroyCalled_ = true;
                detail::guarded("onDestroy", c, [c] { c->onDestroy(); });
            }
        }
    }
    for (GameObject* o : objects) {
        for (const auto& c : o->components_) {
            // Also covers components that never awoke and so got no onDestroy.
            c->onDestroyCalled_ = true;
            forget(*c);
            c->setLive(false);
        }
        o->setLive(false);
    }
    markVisualChange();

    std::vector<std::unique_ptr<GameObject>>& list =
        object.parent_ != nullptr ? object.parent_->children_ : roots_;
    // Looked up after the callbacks, which may have changed the list.
    auto it = object.placeIn(list);
    if (it != list.end()) {
        // Taken out of the list before it is freed, so destructors run while the list no longer
        // holds the object.
        std::unique_ptr<GameObject> doomed = std::move(*it);
        list.erase(it);
        doomed.reset();
    }
}

void Scene::destroyComponentNow(Component& c) {
    if (c.onDestroyCalled_) {
        return;
    }
    GameObject* object = c.object_;
    stopTasks(c);
    // Must precede refresh(), which then sees the component as unwanted and sends onDisable. It
    // also stops a second destroy from inside the callbacks.
    c.onDestroyCalled_ = true;
    refresh(c);  // onDisable when it was enabled
    if (c.awoken_) {
        detail::guarded("onDestroy", &c, [&c] { c.onDestroy(); });
    }
    forget(c);
    c.setLive(false);
    markVisualChange();
    if (object == nullptr) {
        return;
    }
    auto& list = object->components_;
    auto it = std::find_if(list.begin(), list.end(), [&c](const auto& p) { return p.get() == &c; });
    if (it == list.end()) {
        return;
    }
    std::unique_ptr<Component> doomed = std::move(*it);
    list.erase(it);
    // The search for another LayoutRect comes after the erase, so it cannot find the one being
    // destroyed.
    if (object->rect_ == doomed.get()) {
        object->rect_ = object->getComponent<LayoutRect>();
        LayoutRect::layoutChanged();
    }
    doomed.reset();
}

void Scene::sendApplicationQuit() {
    // Gathered first, because a callback may add objects or components while the tree would be
    // walked.
    std::vector<Component*> components;
    forEachObject([&components](GameObject& o) {
        for (const auto& c : o.components()) {
            components.push_back(c.get());
        }
    });
    for (Component* c : components) {
        if (c->awoken_ && !c->onDestroyCalled_) {
            detail::guarded("onApplicationQuit", c, [c] { c->onApplicationQuit(); });
        }
    }
}

void Scene::teardown() {
    if (tornDown_) {
        return;
    }
    tornDown_ = true;
    // Objects made by callbacks during the teardown are torn down as well.
    while (!roots_.empty()) {
        GameObject& root = *roots_.front();
        // destroyNow() returns at once for a root already marked, so without this erase the loop
        // would not end.
        if (root.destroying_) {
            roots_.erase(roots_.begin());
            continue;
        }
        destroyNow(root);
    }
    destroyObjects_.clear();
    destroyComponents_.clear();
    pendingStarts_.clear();
    updatables_.clear();
}

}  // namespace engine
