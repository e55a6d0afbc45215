#pragma once

#include <functional>

#include "app/options.hpp"

namespace engine {
class Scene;
}

namespace app {

// Exit codes of the program.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;         // a run that could not start or write its outputs
inline constexpr int kExitUsage = 2;           // a bad command line or input script
inline constexpr int kExitAlreadyRunning = 3;  // another copy of the game uses the data directory
inline constexpr int kExitRecordMismatch = 4;  // --verify: the record replays to another score

// What a run builds; tests put in a scene of their own.
struct ProgramParts {
    std::function<void(engine::Scene&)> buildScene;  // default: the game scene
};

// Runs the game as the options ask: in the window until it is closed, or offscreen for
// --frames. Both end through the quit path: every component is told the application quits,
// then the preferences are saved.
int runProgram(const Options& options, const ProgramParts& parts = {});

// main(): parses the command line, prints help, the version or the problem, then runs.
int programMain(int argc, const char* const* argv);

}  // namespace app
