#pragma once

#include <memory>

namespace engine {

template <class T>
class Handle;

namespace detail {
// Shared between an object and every handle to it. `live` is false once the target has left the
// scene or was never in one; `target` is cleared when the target is freed.
struct LiveAnchor {
    bool live = false;
    const void* target = nullptr;
};
}  // namespace detail

// Base of everything a Handle can point at (scene objects and components). The scene switches
// liveness on when the target enters it and off when it is destroyed.
class Trackable {
  public:
    Trackable() = default;
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable();

    // Live while placed in a scene and not destroyed.
    bool live() const { return live_; }

  protected:
    void setLive(bool live);

  private:
    template <class T>
    friend class Handle;
    friend class Scene;

    const std::shared_ptr<detail::LiveAnchor>& anchor() const;

    bool live_ = false;
    mutable std::shared_ptr<detail::LiveAnchor> anchor_;
};

}  // namespace engine
