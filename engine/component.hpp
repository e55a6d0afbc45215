#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/handle.hpp"
#include "engine/trackable.hpp"

namespace engine {

class GameObject;
class Scene;
class Task;
class TaskHandle;

// A piece of behaviour on a scene object. The scene calls its steps:
// - awake: the creation step, when the scene is loaded (every component, active or not, before any
//   start step) or at once when the component is made in a loaded scene (template copy,
//   addComponent);
// - onEnable / onDisable: when "enabled and its object active in the hierarchy" changes;
// - start: once, just before the component's first frame as an enabled component of an active
//   object;
// - update: once per frame while enabled and active, after its start step;
// - onApplicationQuit: to every component when the application quits, before the teardown;
// - onDestroy: when the component or its object is destroyed (end of frame) or the scene torn down.
// A component constructed directly (not through addComponent) is a bare instance: never live.
class Component : public Trackable {
  public:
    // What the engine's own walks over the scene (drawing, taps) need to know of a component
    // without casting. Game components are Other.
    enum class Kind : std::uint8_t {
        Other,
        Rect,
        Image,
        Text,
        Selectable,
        Group,
        Canvas,
        HitTester,
        Particles,
        Mask,
        Scroller
    };

    Component() = default;
    ~Component() override;

    Kind kind() const { return kind_; }

    GameObject* gameObject() const { return object_; }
    Scene* scene() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy of a loaded scene.
    bool isActiveAndEnabled() const { return notifiedEnabled_; }

    // Look-ups on this component's object (nullptr for a bare instance).
    template <class T>
    T* getComponent() const;

    // Starts a frame task on this component. Its first step runs inside this call. The task ends
    // when it returns, when this component's object is switched off or destroyed, or on
    // stopAllTasks(). A component that is not active and enabled cannot start tasks (the attempt
    // is logged as an error and the task is dropped).
    TaskHandle startTask(Task task);
    void stopAllTasks();
    std::size_t runningTaskCount() const { return taskCount_; }

    // Deferred destruction of this component alone (at the end of the frame).
    void destroy();

  protected:
    explicit Component(Kind kind) : kind_(kind) {}

    virtual void awake() {}
    virtual void start() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    // The default marks the component as not needing per-frame calls, so it costs nothing after
    // the first frame.
    virtual void update() { wantsUpdate_ = false; }
    // Whether update() has work in a frame without input: a still window sleeps only while no
    // updating component says so. An update that only reacts to keys returns false.
    virtual bool updatesWithoutInput() const { return true; }
    virtual void onApplicationQuit() {}
    virtual void onDestroy() {}

  private:
    friend class Scene;
    friend class GameObject;
    friend class TaskScheduler;
    friend class Runtime;

    GameObject* object_ = nullptr;
    Kind kind_ = Kind::Other;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool notifiedEnabled_ = false;
    bool pendingStart_ = false;
    bool wantsUpdate_ = true;
    bool destroyRequested_ = false;
    bool onDestroyCalled_ = false;
    std::size_t updateSlot_ = SIZE_MAX;
    std::size_t taskCount_ = 0;
};

// Whether `component` runs while the game is held for the subtree of `only` (Runtime's game
// hold; nullptr when nothing is held, and then everything runs).
bool runsWhile(const GameObject* only, const Component& component);

}  // namespace engine
