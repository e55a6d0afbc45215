/*
 * Keeps the links in a static created on first use.
 */
#include "services/services_links.hpp"

ServicesLinks& servicesLinks() {
    static ServicesLinks links;
    return links;
}
