#pragma once

#include <stdexcept>
#include <string>

// Raised by a single-instance accessor that finds no live registered instance. Nothing in the
// game catches it: the operation that asked is abandoned, and the frame loop logs it and goes on.
class UnassignedInstanceError : public std::runtime_error {
  public:
    explicit UnassignedInstanceError(const std::string& message) : std::runtime_error(message) {}
};
