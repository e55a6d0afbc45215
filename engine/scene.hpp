#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_object.hpp"
#include "engine/handle.hpp"
#include "engine/math.hpp"
#include "engine/template.hpp"

namespace engine {

class Runtime;

// The tree of scene objects and the lifecycle of their components. Owned by a Runtime.
//
// Build the scene with createRoot/addRoot and GameObject::createChild/addComponent, then load()
// it: the creation step (awake) of every component runs, in tree order, active or not; then
// onEnable for every component that is enabled on an active object. Start steps run in the
// first frame. Objects added after loading get their creation steps at once.
class Scene {
  public:
    explicit Scene(Runtime& runtime);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Runtime& runtime() const { return runtime_; }

    GameObject& createRoot(std::string name);
    GameObject& addRoot(std::unique_ptr<GameObject> root);
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Builds a copy of the template under `parent` (nullptr: a new root) and runs its creation
    // steps at once. The copy keeps its local placement. nullptr when the template made nothing
    // (or threw, which is logged).
    GameObject* instantiate(const Template& tmpl, GameObject* parent = nullptr);

    void load();
    bool loaded() const { return loaded_; }

    // Finds an object by its path from a root ("Canvas/Menu/Start"); nullptr when none.
    GameObject* find(std::string_view path) const;

    // Visits every object in tree order (depth-first, children in order), inactive included.
    template <class F>
    void forEachObject(F&& f) const {
        for (const auto& root : roots_) {
            visit(*root, f);
        }
    }

    // Size of the canvas in canvas units (1080 wide).
    Vec2 canvasSize() const { return canvasSize_; }
    // The smallest size, in canvas units, at which the scene's text labels draw their text (0,
    // the default, for none): set from the output's pixels per unit, it keeps small text
    // readable on small windows.
    float minimumFontSize() const { return minimumFontSize_; }
    void setMinimumFontSize(float size) { minimumFontSize_ = size; }
    void setCanvasSize(Vec2 size);

    // The object that stands for the main camera, if the scene has one.
    GameObject* mainCamera() const { return mainCamera_.get(); }
    void setMainCamera(GameObject* camera) { mainCamera_ = Handle<GameObject>(camera); }

    // Something must run in the next frame even without input: start steps or destroys
    // pending, or an update with work of its own (only within `only` when the game is held).
    bool needsNextFrame(const GameObject* only = nullptr) const;

    // Frame phases (called by the Runtime).
    void runPendingStarts();
    // Only the components within `only` when it is given (the game is held).
    void runUpdates(const GameObject* only = nullptr);
    void runDestroys();
    void sendApplicationQuit();
    // Destroys every object now (onDisable, onDestroy), leaving an empty scene.
    void teardown();

  private:
    friend class GameObject;
    friend class Component;

    template <class F>
    static void visit(GameObject& object, F& f) {
        f(object);
        for (std::size_t i = 0; i < object.children_.size(); ++i) {
            visit(*object.children_[i], f);
        }
    }

    // Lifecycle plumbing used by GameObject and Component.
    // Recomputes activeInHierarchy below and at `root` without notifying anyone; returns whether
    // any flag changed.
    static bool updateActiveFlags(GameObject& root);
    void enterScene(GameObject& root);
    void awakeSubtree(GameObject& root);
    void awakeObjects(const std::vector<GameObject*>& objects);
    void refreshSubtree(GameObject& root);
    void refresh(Component& component);
    void componentAdded(Component& component);
    void requestDestroy(GameObject& object);
    void requestDestroy(Component& component);
    void destroyNow(GameObject& object);
    void destroyComponentNow(Component& component);
    // Ends the frame tasks of a component, or of every component of an object.
    void stopTasks(Component& component);
    void stopTasks(GameObject& object);
    void forget(Component& component);
    // Lists of objects for the walks above, kept for reuse so that switching an object on or
    // off allocates nothing; a walk that starts inside another takes a list of its own.
    std::vector<GameObject*> takeObjectList();
    void giveBack(std::vector<GameObject*> list);

    Runtime& runtime_;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<Component*> pendingStarts_;
    std::vector<Component*> updatables_;
    std::vector<Handle<GameObject>> destroyObjects_;
    std::vector<Handle<Component>> destroyComponents_;
    std::vector<std::vector<GameObject*>> spareObjectLists_;
    Handle<GameObject> mainCamera_;
    Vec2 canvasSize_{1080.0f, 1920.0f};
    float minimumFontSize_ = 0.0f;
    bool loaded_ = false;
    bool tornDown_ = false;
    bool updatablesHoles_ = false;
};

}  // namespace engine
