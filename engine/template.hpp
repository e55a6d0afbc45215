#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/game_object.hpp"

namespace engine {

// A stored object from which copies are made: a function that builds a fresh, detached object
// tree each time. Scene::instantiate places the copy and runs its creation steps at once.
class Template {
  public:
    using Builder = std::function<std::unique_ptr<GameObject>()>;

    Template() = default;
    Template(Builder builder) : builder_(std::move(builder)) {}

    explicit operator bool() const { return static_cast<bool>(builder_); }
    // A fresh detached tree, or nullptr when there is no builder or it made nothing.
    std::unique_ptr<GameObject> build() const { return builder_ ? builder_() : nullptr; }

  private:
    Builder builder_;
};

}  // namespace engine
