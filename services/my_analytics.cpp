/*
 * Writes the name of an event to the info log.
 */
#include "services/my_analytics.hpp"

#include <string>

#include "engine/log.hpp"

void MyAnalytics::sendEvent(std::string_view eventName) {
    engine::logInfo("analytics event: " + std::string(eventName));
}
