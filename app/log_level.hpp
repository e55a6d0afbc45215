#pragma once

#include <string>

#include "engine/log.hpp"

namespace app {

// The log level the run writes to stderr: information lines with --verbose, otherwise the
// level COLORBALLS_LOG names (error, warning or info), otherwise warnings and errors.
struct LogChoice {
    engine::LogLevel level = engine::LogLevel::Warning;
    std::string problem;  // set when COLORBALLS_LOG names no level; the default is used
};

inline constexpr const char* kLogVariable = "COLORBALLS_LOG";

// `environmentValue` is the variable's value, or nullptr when it is not set.
LogChoice chooseLogLevel(bool verbose, const char* environmentValue);

}  // namespace app
