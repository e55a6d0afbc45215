#pragma once

#include "server/options.hpp"

namespace scores {

// Runs the service until SIGINT or SIGTERM; the exit status of the program.
int runServer(const Options& options);

}  // namespace scores
