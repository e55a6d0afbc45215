/*
 * Stores a window size as two short text lines and reads it back. Reading takes in a bounded
 * number of bytes, then parses line by line and gives a size only if both sides are present and
 * within the limits. Writing fills a temporary file beside the target and renames it over the
 * target, so a reader finds either the old content or the new. Failures come back as an empty
 * result or false.
 */
#include "app/window_size_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/log.hpp"
#include "engine/prefs/data_dir.hpp"

namespace app {
namespace {

constexpr const char* kFileName = "window.conf";
constexpr std::size_t kMaxFileBytes = 256;

// The whole text has to be one number: from_chars skips no spaces and stops at the first other
// character, so "540px" and " 540" are refused, as is a number too large for int.
std::optional<int> side(std::string_view text) {
    int value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || ptr != text.data() + text.size() || value < kMinWindowSide ||
        value > kMaxWindowSide) {
        return std::nullopt;
    }
    return value;
}

// The file's first bytes, up to `limit`; none when it is not a regular file. Opened without
// waiting: a FIFO or a device in its place would otherwise hold the start up for good.
std::optional<std::string> readSmallFile(const std::filesystem::path& file, std::size_t limit) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return std::nullopt;
    }
    std::optional<std::string> text;
    struct stat info {};
    // Checks the descriptor already open, not the path, so the file tested is the one read even if
    // the path is replaced meanwhile.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        text.emplace(limit, '\0');
        std::size_t done = 0;
        // One read may return less than asked for, so it repeats until the limit or the end; an
        // interrupted call is tried again.
        while (done < limit) {
            const ssize_t got = ::read(fd, text->data() + done, limit - done);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            done += static_cast<std::size_t>(got);
        }
        text->resize(done);
    } else {
        engine::logWarning(file.string() + " is not a regular file; the window opens at its " +
                           "usual size");
    }
    ::close(fd);
    return text;
}

}  // namespace

std::optional<std::filesystem::path> windowSizeFile(const std::optional<std::string>& dataDir) {
    if (dataDir) {
        return std::filesystem::path(*dataDir) / kFileName;
    }
    if (auto dir = engine::defaultConfigDir("colorballs")) {
        return *dir / kFileName;
    }
    return std::nullopt;
}

std::optional<WindowSize> readWindowSize(const std::filesystem::path& file) {
    // Asks for one byte more than allowed, which tells a file of exactly 256 bytes (accepted) from
    // a longer one (257 read, refused).
    const std::optional<std::string> read = readSmallFile(file, kMaxFileBytes + 1);
    if (!read || read->size() > kMaxFileBytes) {
        return std::nullopt;
    }
    const std::string& text = *read;
    std::optional<int> width;
    std::optional<int> height;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::string_view l(line);
        if (l.starts_with("width=")) {
            // The last such line counts, even a bad one: "width=540" followed by "width=x" leaves
            // no width.
            width = side(l.substr(6));
        } else if (l.starts_with("height=")) {
            height = side(l.substr(7));
        }
    }
    if (!width || !height) {
        return std::nullopt;
    }
    return WindowSize{*width, *height};
}

bool writeWindowSize(const std::filesystem::path& file, WindowSize size) {
    std::error_code ec;
    // A failure here is not checked: without the folder the stream below cannot open, and that is
    // reported.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::filesystem::path temporary = file.string() + ".new";
    // Whatever a crash or another program left under the temporary name goes first: a FIFO
    // there would hold the quit up for good.
    std::filesystem::remove(temporary, ec);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << "width=" << size.width << "\nheight=" << size.height << "\n";
        // Closing flushes the buffer, so a full disk may show only now; the check has to come
        // after it.
        out.close();
        if (!out) {
            engine::logWarning("could not write the window size to " + temporary.string());
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        engine::logWarning("could not keep the window size in " + file.string() + ": " +
                           ec.message());
        // Reuses ec, so the rename's message has to be logged before this.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

}  // namespace app
