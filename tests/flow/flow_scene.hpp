#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/game_object.hpp"
#include "engine/headless_runner.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/prefs.hpp"

namespace flow_test {

// A store in memory that counts its saves, so a test can tell whether a step saved the store.
class CountingPrefStore final : public engine::PrefStore {
  public:
    void setInt(std::string_view key, std::int32_t value) override { inner_.setInt(key, value); }
    void setFloat(std::string_view key, float value) override { inner_.setFloat(key, value); }
    void setString(std::string_view key, std::string_view value) override {
        inner_.setString(key, value);
    }
    std::int32_t getInt(std::string_view key) const override { return inner_.getInt(key); }
    float getFloat(std::string_view key) const override { return inner_.getFloat(key); }
    std::string getString(std::string_view key) const override { return inner_.getString(key); }
    bool hasKey(std::string_view key) const override { return inner_.hasKey(key); }
    void deleteKey(std::string_view key) override { inner_.deleteKey(key); }
    bool save() override {
        ++saves;
        return true;
    }

    int saves = 0;

  private:
    engine::MemoryPrefStore inner_;
};

// A small scene for the game flow's own components, with the process-wide plain objects (best
// scores, saved game, screen stack) and the advertising package started afresh, as in a new
// process. The scene runs on a fresh counting store, or on the store it is given. Tests add the
// objects they need under `root()`, then load and step.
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
    CountingPrefStore* counting_ = nullptr;
    std::unique_ptr<engine::ScopedPrefs> prefs_;
    std::unique_ptr<engine::HeadlessRunner> runner_;
    engine::GameObject* root_ = nullptr;
};

}  // namespace flow_test
