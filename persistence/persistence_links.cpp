/*
 * Owns the process-wide links, constructed on the first call.
 */
#include "persistence/persistence_links.hpp"

PersistenceLinks& persistenceLinks() {
    static PersistenceLinks links;
    return links;
}
