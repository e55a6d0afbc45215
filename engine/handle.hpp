#pragma once

#include <cassert>
#include <type_traits>

#include "engine/trackable.hpp"

namespace engine {

// A weak reference to a scene object or component. It never dangles: get() returns nullptr as
// soon as the target is not live (destroyed, or never placed in the scene). Dereferencing one
// whose target is not live is a fault; debug builds stop there with an assertion rather than
// going on through a null pointer.
template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : ptr_(target) {
        static_assert(std::is_base_of_v<Trackable, std::remove_const_t<T>>);
        if (target != nullptr) {
            anchor_ = static_cast<const Trackable*>(target)->anchor();
        }
    }
    Handle(T& target) : Handle(&target) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Handle(const Handle<U>& other)
        : ptr_(other.ptr_), anchor_(other.anchor_) {}

    bool live() const { return anchor_ && anchor_->live; }
    T* get() const { return live() ? ptr_ : nullptr; }
    T* operator->() const {
        assert(live() && "engine::Handle dereferenced while its target is gone");
        return get();
    }
    T& operator*() const {
        assert(live() && "engine::Handle dereferenced while its target is gone");
        return *get();
    }
    explicit operator bool() const { return live(); }

    // True when this handle was set to an object, live or not.
    bool assigned() const { return static_cast<bool>(anchor_); }
    void reset() {
        ptr_ = nullptr;
        anchor_.reset();
    }

    // Two handles are equal when they were made from the same target (compared by identity).
    template <class U>
    bool operator==(const Handle<U>& other) const {
        return anchor_ == other.anchor_;
    }
    bool operator==(const T* other) const {
        return other == nullptr ? !anchor_ : anchor_ == other->anchor();
    }

  private:
    template <class U>
    friend class Handle;

    T* ptr_ = nullptr;
    detail::AnchorRef anchor_;
};

}  // namespace engine
