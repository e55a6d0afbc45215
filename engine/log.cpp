/*
 * Each message goes to exactly one place: the installed sink if there is one, otherwise stderr
 * after a level check. The threshold and the sink are statics inside accessor functions, so they
 * are built on first use and logging works even while other globals are being constructed.
 */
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

LogLevel& threshold() {
    static LogLevel level = LogLevel::Warning;
    return level;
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
    // Relies on the enum's order: with a threshold of Warning only Info is dropped.
    if (level < threshold()) {
        return;
    }
    // The precision is needed because a string_view need not end in a null byte.
    std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(message.size()),
                 message.data());
}

void setLogThreshold(LogLevel level) {
    threshold() = level;
}

LogLevel logThreshold() {
    return threshold();
}

std::optional<LogLevel> parseLogLevel(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    for (const LogLevel level : {LogLevel::Error, LogLevel::Warning, LogLevel::Info}) {
        if (lower == levelName(level)) {
            return level;
        }
    }
    return std::nullopt;
}

LogSink setLogSink(LogSink sink) {
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace engine
