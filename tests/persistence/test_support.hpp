#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/log.hpp"

namespace test {

// A fresh directory under the system's temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "cb-prefs-XXXXXX").string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) == nullptr) {
            std::abort();
        }
        path_ = name.data();
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

struct LogLine {
    engine::LogLevel level;
    std::string text;
};

// Collects the log's lines while it lives.
class LogCapture {
  public:
    LogCapture()
        : sink_([this](engine::LogLevel level, std::string_view text) {
              lines_.push_back({level, std::string(text)});
          }) {}

    const std::vector<LogLine>& lines() const { return lines_; }
    int count(engine::LogLevel level) const {
        int n = 0;
        for (const auto& line : lines_) {
            n += line.level == level ? 1 : 0;
        }
        return n;
    }
    void clear() { lines_.clear(); }

  private:
    std::vector<LogLine> lines_;
    engine::ScopedLogSink sink_;
};

}  // namespace test
