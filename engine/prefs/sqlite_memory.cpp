#include "engine/prefs/sqlite_memory.hpp"

#include <sqlite3.h>

namespace engine {

// By default each connection's page cache takes a block of 20 pages at its first transaction
// and writes through all of it at once; the game's databases are a few pages each, so their
// pages are allocated one by one as they are read instead.
void configureSqliteMemory() {
    static const int configured = sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
    (void)configured;  // SQLITE_MISUSE when SQLite was already in use: the defaults stay
}

}  // namespace engine
