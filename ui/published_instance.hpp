#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/handle.hpp"

// Reading a public class-wide field (DialogWindowManager::Instance, MusicBase::Instance) involves
// no test of the field; when nothing is published there the read fails as a null reference would:
// with an error that abandons the operation that asked, and nothing else.
namespace published_instance {

template <class T>
T& read(const engine::Handle<T>& field, std::string_view className) {
    if (T* live = field.get()) {
        return *live;
    }
    throw std::runtime_error(std::string(className) + ".Instance is not set");
}

}  // namespace published_instance
