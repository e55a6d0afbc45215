#pragma once

#include <string_view>

// Custom analytics events by name. A desktop has no analytics service: events are logged.
class MyAnalytics {
  public:
    static void sendEvent(std::string_view eventName);
};
