#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "engine/log.hpp"

namespace engine {

class Component;

namespace detail {

// "<step> of <type> on <object path>" for an error line.
std::string describe(std::string_view step, const Component* component);
void logFailure(std::string_view where, const char* what);

// Runs a frame callback; an exception is logged as an error and swallowed so the frame goes on.
template <class F>
void guarded(std::string_view step, const Component* component, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        logFailure(describe(step, component), e.what());
    } catch (...) {
        logFailure(describe(step, component), "unknown exception");
    }
}

}  // namespace detail
}  // namespace engine
