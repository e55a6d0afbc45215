/*
 * Holds the link set, built empty on the first call.
 */
#include "flow/flow_links.hpp"

FlowLinks& flowLinks() {
    static FlowLinks links;
    return links;
}
