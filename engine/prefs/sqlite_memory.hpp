#pragma once

namespace engine {

// Sets SQLite's memory use for the game's small databases. Called before each connection is
// opened; only the first call, before SQLite is first used in the process, has an effect.
void configureSqliteMemory();

}  // namespace engine
