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

  private:
    static std::unique_ptr<Interface>& slot() {
        static std::unique_ptr<Interface> held;
        return held;
    }
};
