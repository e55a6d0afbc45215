#pragma once

#include <cassert>
#include <cstdint>
#include <utility>
#ifndef NDEBUG
#include <thread>
#endif

namespace engine {

template <class T>
class Handle;

namespace detail {
// Shared between an object and every handle to it. `live` is false once the target has left the
// scene or was never in one; `target` is cleared when the target is freed. The count of its
// holders is a plain integer: handles are made, copied and dropped on the main thread only, and
// a tap copies dozens of them, which an atomic count would make several times dearer.
struct LiveAnchor {
    bool live = false;
    const void* target = nullptr;
    std::uint32_t holders = 0;
#ifndef NDEBUG
    std::thread::id thread = std::this_thread::get_id();
#endif
};

// One holder's share of a LiveAnchor; the anchor goes with its last holder.
class AnchorRef {
  public:
    AnchorRef() = default;
    static AnchorRef make();
    AnchorRef(const AnchorRef& other) : anchor_(other.anchor_) { hold(); }
    AnchorRef(AnchorRef&& other) noexcept : anchor_(std::exchange(other.anchor_, nullptr)) {}
    AnchorRef& operator=(const AnchorRef& other) {
        if (anchor_ != other.anchor_) {
            AnchorRef copy(other);
            std::swap(anchor_, copy.anchor_);
        }
        return *this;
    }
    AnchorRef& operator=(AnchorRef&& other) noexcept {
        if (this != &other) {
            AnchorRef gone(std::move(*this));
            anchor_ = std::exchange(other.anchor_, nullptr);
        }
        return *this;
    }
    ~AnchorRef() { release(); }

    LiveAnchor* operator->() const { return anchor_; }
    LiveAnchor* get() const { return anchor_; }
    explicit operator bool() const { return anchor_ != nullptr; }
    bool operator==(const AnchorRef& other) const { return anchor_ == other.anchor_; }
    void reset() {
        release();
        anchor_ = nullptr;
    }

  private:
    void hold() const;
    void release() const;
    // Out of line, so that a compiler following a copy and a drop through inlined code does
    // not take a count that stays above zero for a freed anchor.
    static void free(LiveAnchor* anchor);
    // Checks, in debug builds, that the anchor is used on the thread that made it.
    void checkThread() const;

    LiveAnchor* anchor_ = nullptr;
};

inline void AnchorRef::checkThread() const {
    assert((anchor_ == nullptr || anchor_->thread == std::this_thread::get_id()) &&
           "engine::Handle copied or dropped off the thread that made its target's anchor");
}

inline void AnchorRef::hold() const {
    if (anchor_ != nullptr) {
        checkThread();
        ++anchor_->holders;
    }
}

inline void AnchorRef::release() const {
    if (anchor_ != nullptr) {
        checkThread();
        if (--anchor_->holders == 0) {
            free(anchor_);
        }
    }
}

inline AnchorRef AnchorRef::make() {
    AnchorRef ref;
    ref.anchor_ = new LiveAnchor();
    ref.anchor_->holders = 1;
    return ref;
}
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

    const detail::AnchorRef& anchor() const;

    bool live_ = false;
    mutable detail::AnchorRef anchor_;
};

}  // namespace engine
