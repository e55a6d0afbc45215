#pragma once

#include <memory>
#include <utility>

// The one implementation of a service interface the game talks to: made as `Default` on first
// use unless another was selected (tests select scripted ones; null goes back to the default).
template <class Interface, class Default>
class SelectedService {
  public:
    static Interface& current() {
        auto& held = slot();
        if (!held) {
            held = std::make_unique<Default>();
        }
        return *held;
    }

    static void select(std::unique_ptr<Interface> service) { slot() = std::move(service); }
    // Hands the selected one over (the default is made first when none is); the next current()
    // makes a fresh default.
    static std::unique_ptr<Interface> take() {
        current();
        return std::move(slot());
    }

  private:
    static std::unique_ptr<Interface>& slot() {
        static std::unique_ptr<Interface> held;
        return held;
    }
};
