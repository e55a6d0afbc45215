#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/game_object.hpp"
#include "engine/headless_runner.hpp"
#include "engine/prefs/prefs.hpp"
#include "tests/support/counting_pref_store.hpp"

namespace flow_test {

// A small scene for the game flow's own components, with the process-wide state started afresh
// (test_support::startProcessAfresh), as in a new process. The scene runs on a fresh counting
// store, or on the store it is given. Tests add the objects they need under `root()`, then load and
// step.
class FlowScene {
  public:
    FlowScene();
    explicit FlowScene(std::unique_ptr<engine::PrefStore> store);
    ~FlowScene();
    FlowScene(const FlowScene&) = delete;
    FlowScene& operator=(const FlowScene&) = delete;

    engine::HeadlessRunner& run() { return *runner_; }
    engine::Scene& scene() { return runner_->scene(); }
    engine::PrefStore& store() { return *store_; }
    // Saves of the counting store so far (0 for a store given to the scene).
    int saves() const { return counting_ != nullptr ? counting_->saves : 0; }
    engine::GameObject& root() { return *root_; }

    // A new object under the root carrying a component of type T.
    template <class T, class... Args>
    T& add(std::string name, Args&&... args) {
        return root_->createChild(std::move(name)).addComponent<T>(std::forward<Args>(args)...);
    }

    void load() { runner_->load(); }
    void step(int frames = 1) { runner_->step(frames); }

  private:
    engine::PrefStore* store_ = nullptr;
    test_support::CountingPrefStore* counting_ = nullptr;
    std::unique_ptr<engine::ScopedPrefs> prefs_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    engine::GameObject* root_ = nullptr;
};

}  // namespace flow_test
