/*
 * Picks the run's log threshold: --verbose wins without a look at the variable, and a value that
 * cannot be parsed keeps the default level and fills `problem` for the caller to report.
 */
#include "app/log_level.hpp"

namespace app {

LogChoice chooseLogLevel(bool verbose, const char* environmentValue) {
    LogChoice choice;
    if (verbose) {
        choice.level = engine::LogLevel::Info;
        return choice;
    }
    if (environmentValue == nullptr || *environmentValue == '\0') {
        return choice;
    }
    if (auto level = engine::parseLogLevel(environmentValue)) {
        choice.level = *level;
    } else {
        choice.problem = std::string(kLogVariable) + "='" + environmentValue +
                         "' is not a log level (error, warning or info); using warning";
    }
    return choice;
}

}  // namespace app
