#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace engine {

// The engine's log. Lines carry one of three levels; by default they go to stderr.
enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, std::string_view)>;

void log(LogLevel level, std::string_view message);
inline void logInfo(std::string_view message) {
    log(LogLevel::Info, message);
}
inline void logWarning(std::string_view message) {
    log(LogLevel::Warning, message);
}
inline void logError(std::string_view message) {
    log(LogLevel::Error, message);
}

// The lowest level the default output (stderr) writes; Warning unless set. A sink set with
// setLogSink gets every line whatever the threshold.
void setLogThreshold(LogLevel level);
LogLevel logThreshold();

// "error", "warning" or "info" (any case); nullopt for anything else.
std::optional<LogLevel> parseLogLevel(std::string_view name);

// Replaces the sink (an empty one restores stderr) and returns the previous one.
LogSink setLogSink(LogSink sink);

// Sends the log to a sink for the lifetime of this object, then puts the old sink back.
class ScopedLogSink {
  public:
    explicit ScopedLogSink(LogSink sink) : previous_(setLogSink(std::move(sink))) {}
    ~ScopedLogSink() { setLogSink(std::move(previous_)); }
    ScopedLogSink(const ScopedLogSink&) = delete;
    ScopedLogSink& operator=(const ScopedLogSink&) = delete;

  private:
    LogSink previous_;
};

}  // namespace engine
