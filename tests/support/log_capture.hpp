#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.hpp"

namespace test_support {

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

// Collects the log's lines while it lives (and keeps them from the usual output).
class LogCapture {
  public:
    LogCapture()
        : sink_([this](engine::LogLevel level, std::string_view text) {
              lines_.push_back({level, std::string(text)});
          }) {}
    // The sink's callback holds this object's address, so the sink of a copy would still write
    // into the first object's list.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // The texts of the lines of one level, in order.
    std::vector<std::string> texts(engine::LogLevel level) const {
        std::vector<std::string> out;
        for (const LogLine& line : lines_) {
            if (line.level == level) {
                out.push_back(line.text);
            }
        }
        return out;
    }
    int count(engine::LogLevel level) const {
        return static_cast<int>(std::count_if(
            lines_.begin(), lines_.end(), [level](const LogLine& l) { return l.level == level; }));
    }
    bool has(engine::LogLevel level, std::string_view text) const {
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const LogLine& l) { return l.level == level && l.text == text; });
    }
    // Every line, one a line, for a failure's message.
    std::string text() const {
        std::string out;
        for (const LogLine& line : lines_) {
            out += line.text;
            out += '\n';
        }
        return out;
    }
    void clear() { lines_.clear(); }

  private:
    std::vector<LogLine> lines_;
    // Declared after lines_, so it is built last and destroyed first: the callback cannot reach a
    // vector that is not yet built or already gone.
    engine::ScopedLogSink sink_;
};

}  // namespace test_support
