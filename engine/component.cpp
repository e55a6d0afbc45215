/*
 * Connects a component to the scene that holds its object. Little is carried out here: refreshing,
 * destruction and frame tasks are handed to the scene or to its runtime's task scheduler, both
 * reached through the object. Without a scene no task starts and destroy() does nothing.
 */
#include "engine/component.hpp"

#include "engine/game_object.hpp"
#include "engine/log.hpp"
#include "engine/runtime.hpp"
#include "engine/scene.hpp"
#include "engine/task.hpp"
#include "engine/visual_changes.hpp"

namespace engine {

Component::~Component() {
    // The scene forgets a component before freeing it; this covers a component freed by other
    // means while still registered.
    if (object_ != nullptr && object_->scene_ != nullptr &&
        (pendingStart_ || updateSlot_ != SIZE_MAX || taskCount_ > 0)) {
        object_->scene_->forget(*this);
    }
}

Scene* Component::scene() const {
    return object_ != nullptr ? object_->scene() : nullptr;
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    markVisualChange();
    if (Scene* s = scene()) {
        s->refresh(*this);
    }
}

TaskHandle Component::startTask(Task task) {
    Scene* s = scene();
    // An invalid task is dropped silently, ahead of the check that logs; both refusals return an
    // empty handle.
    if (!task.valid()) {
        return {};
    }
    if (s == nullptr || !live() || !object_->activeInHierarchy() || object_->destroying_) {
        logError(
            "a frame task cannot start on a component that is not in the scene or whose "
            "object is inactive");
        return {};
    }
    return s->runtime().tasks().start(*this, std::move(task));
}

void Component::stopAllTasks() {
    if (taskCount_ > 0) {
        if (Scene* s = scene()) {
            s->runtime().tasks().stopAll(*this);
        }
    }
}

void Component::destroy() {
    if (Scene* s = scene()) {
        s->requestDestroy(*this);
    }
}

bool runsWhile(const GameObject* only, const Component& component) {
    if (only == nullptr) {
        return true;
    }
    // The walk begins at the component's own object, so one on `only` itself runs too. A bare
    // instance has no object and does not run while something is held.
    for (const GameObject* o = component.gameObject(); o != nullptr; o = o->parent()) {
        if (o == only) {
            return true;
        }
    }
    return false;
}

}  // namespace engine
