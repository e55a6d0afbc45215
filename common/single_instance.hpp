#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/instance_registry.hpp"
#include "common/unassigned_instance_error.hpp"
#include "engine/handle.hpp"

// Building blocks for the class-wide references of the managers. Each manager keeps its own
// reference and accessor; these only remove the repetition inside them.
//
// Style 1 (raising):      static engine::Handle<T> instance;  registered by `instance = this;`
//                         accessor: return single_instance::requireLive(instance, message);
// Style 2 (bare on demand): static single_instance::BareOrPlaced<T> instance_;
//                         registered by `instance_ = this;`, accessor: instance_.get(makeBare)
// Style 3 (plain object): static single_instance::Plain<T> instance;  accessor: instance.get()
// Style 4 (public field): static engine::Handle<T> Instance;  written by the component, read by
//                         callers without a test: single_instance::readPublished(Instance, name).
//
// Styles 2 and 3 register themselves with resetAllForTests() (common/instance_registry.hpp);
// the handles of styles 1 and 4 need no reset, as they stop being live with their component.
namespace single_instance {

// The referenced component when it is live; otherwise UnassignedInstanceError with `message`.
// A reference to a destroyed component, or to one never placed in the scene, is not live.
template <class T>
T& requireLive(const engine::Handle<T>& reference, std::string_view message) {
    if (T* live = reference.get()) {
        return *live;
    }
    throw UnassignedInstanceError(std::string(message));
}

// Reads a style-4 public field. With nothing live published there the read fails as a null
// reference would: with an error ("<className>.Instance is not set") that abandons the operation
// that asked, and nothing else.
template <class T>
T& readPublished(const engine::Handle<T>& field, std::string_view className) {
    if (T* live = field.get()) {
        return *live;
    }
    throw std::runtime_error(std::string(className) + ".Instance is not set");
}

// The class-wide reference of a style-2 manager: either the registered component, or the last
// bare instance an accessor made. Bare instances are never live, so each access made while no
// live component is registered makes another one. Every bare instance is kept until the end of
// the process, so a reference returned by an earlier access never dangles.
template <class T>
class BareOrPlaced {
  public:
    BareOrPlaced() {
        registerReset(this, [this] { resetForTests(); });
    }
    ~BareOrPlaced() { unregisterReset(this); }
    BareOrPlaced(const BareOrPlaced&) = delete;
    BareOrPlaced& operator=(const BareOrPlaced&) = delete;

    // Registration: a single assignment of the component itself.
    BareOrPlaced& operator=(T* component) {
        placed_ = engine::Handle<T>(component);
        current_ = component;
        return *this;
    }

    // The live registered component, or a new bare instance made by `makeBare` (a callable
    // returning std::unique_ptr<T>), which becomes the stored reference.
    template <class MakeBare>
    T& get(MakeBare&& makeBare) {
        if (T* live = placed_.get()) {
            return *live;
        }
        std::unique_ptr<T> bare = std::forward<MakeBare>(makeBare)();
        T& ref = *bare;
        bare_.push_back(std::move(bare));
        placed_.reset();
        current_ = &ref;
        return ref;
    }
    T& get() {
        return get([] { return std::make_unique<T>(); });
    }

    // What the reference holds now (nullptr before any registration or access).
    T* stored() const { return current_; }
    std::size_t bareCount() const { return bare_.size(); }

    // Tests only: forget the registration and every bare instance.
    void resetForTests() {
        placed_.reset();
        current_ = nullptr;
        bare_.clear();
    }

  private:
    engine::Handle<T> placed_;
    T* current_ = nullptr;
    std::vector<std::unique_ptr<T>> bare_;
};

// The class-wide reference of a style-3 plain object: constructed on first use (running its
// constructor once), then never replaced; it lives until the end of the process.
template <class T>
class Plain {
  public:
    Plain() {
        registerReset(this, [this] { resetForTests(); });
    }
    ~Plain() { unregisterReset(this); }
    Plain(const Plain&) = delete;
    Plain& operator=(const Plain&) = delete;

    T& get() {
        if (!object_) {
            object_ = std::make_unique<T>();
        }
        return *object_;
    }
    bool isSet() const { return static_cast<bool>(object_); }

    // Tests only: drop the object so the next use constructs a fresh one.
    void resetForTests() { object_.reset(); }

  private:
    std::unique_ptr<T> object_;
};

}  // namespace single_instance
