#include "engine/log.hpp"

#include <cstdio>
#include <string>

namespace engine {
namespace {

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void log(LogLevel level, std::string_view message) {
    if (auto& sink = currentSink()) {
        sink(level, message);
        return;
    }
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                 message.data());
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace engine
