/*
 * Turns a failed step into one readable log line. describe() names the step, the component's type
 * and its object's path, and logFailure() puts such a text before the error's message.
 */
#include "engine/guard.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "engine/component.hpp"
#include "engine/game_object.hpp"
#include "engine/selectable.hpp"

namespace engine::detail {

namespace {
// typeid on a polymorphic reference gives the concrete class. __cxa_demangle returns malloc'd
// memory, hence std::free as the deleter; if it fails, the mangled name is used.
std::string typeName(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}
}  // namespace

std::string describe(std::string_view step, const Component* component) {
    std::string out(step);
    if (component != nullptr) {
        out += " of ";
        out += typeName(*component);
        if (const GameObject* object = component->gameObject()) {
            out += " on '";
            out += object->path();
            out += "'";
        }
    }
    return out;
}

void logFailure(std::string_view where, const char* what) {
    std::string line(where);
    line += ": ";
    line += what;
    logError(line);
}

void logListenerFailure(const char* what) {
    logFailure("listener", what);
}

}  // namespace engine::detail
