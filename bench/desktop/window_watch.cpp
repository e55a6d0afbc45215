// Starts a program under the current X display and watches it from outside, as a player would:
//   - when its window is mapped and when the screen first shows a non-uniform picture,
//   - the longest frame after the first picture, in the first seconds: the longest stretch in
//     which its main thread was never seen asleep (sampled from /proc every few milliseconds;
//     a frame loop sleeps between frames, so a stretch is one frame's work or a stall),
//   - its resident memory after a few seconds,
//   - the CPU it uses, all threads, while nothing is done to it.
// Usage: window-watch [--watch S] [--settle S] [--idle S] -- PROGRAM ARGS...
// Prints one line: mapped_ms first_picture_ms longest_frame_ms rss_kb idle_cpu_percent
// idle_main_thread_cpu_percent changes
// (changes: how many different pictures were seen while watching).
// The screen is grabbed through MIT-SHM (Xvfb has it); the root window should start uniform
// (Xvfb -br).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start, Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - start).count();
}

// Scheduler run time of the main thread of `pid`, in nanoseconds.
std::uint64_t mainThreadNanoseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                     "/schedstat");
    std::uint64_t ran = 0;
    in >> ran;
    return ran;
}

// Scheduler run time of every thread of `pid` ever seen by add(), in nanoseconds. A thread that
// ends (the audio thread when the sound device is opened again) leaves the process' task list
// and its time with it; here it keeps the time it had when last seen, so the sum never falls.
class ThreadTimes {
  public:
    explicit ThreadTimes(pid_t pid) : tasks_("/proc/" + std::to_string(pid) + "/task") {}
    void add() {
        std::error_code error;
        for (const auto& task : std::filesystem::directory_iterator(tasks_, error)) {
            std::ifstream in(task.path() / "schedstat");
            std::uint64_t ran = 0;
            if (in >> ran) {
                std::uint64_t& seen = seen_[task.path().filename().string()];
                seen = std::max(seen, ran);
            }
        }
    }
    std::uint64_t total() const {
        std::uint64_t sum = 0;
        for (const auto& [task, ran] : seen_) {
            sum += ran;
        }
        return sum;
    }

  private:
    std::filesystem::path tasks_;
    std::map<std::string, std::uint64_t> seen_;
};

// The scheduler state of the process' main thread ('R' running or runnable, 'S' asleep...).
char mainThreadState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

long residentKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return -1;
}

// FNV-1a of the picture, and whether every pixel equals the first.
struct Look {
    std::uint64_t hash = 1469598103934665603ull;
    bool uniform = true;
};

Look look(const XImage& image) {
    Look result;
    const auto* row0 = reinterpret_cast<const std::uint32_t*>(image.data);
    const std::uint32_t first = row0[0] & 0xFFFFFFu;
    for (int y = 0; y < image.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(image.data + y * image.bytes_per_line);
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t px = row[x] & 0xFFFFFFu;
            result.uniform = result.uniform && px == first;
            result.hash = (result.hash ^ px) * 1099511628211ull;
        }
    }
    return result;
}

double argSeconds(int& i, int argc, char** argv) {
    if (i + 1 >= argc) {
        std::fprintf(stderr, "window-watch: %s needs a number\n", argv[i]);
        std::exit(2);
    }
    return std::atof(argv[++i]);
}

}  // namespace

int main(int argc, char** argv) {
    double watch = 3.0;
    double settle = 5.0;
    double idle = 20.0;
    int programAt = -1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--watch") == 0) {
            watch = argSeconds(i, argc, argv);
        } else if (std::strcmp(argv[i], "--settle") == 0) {
            settle = argSeconds(i, argc, argv);
        } else if (std::strcmp(argv[i], "--idle") == 0) {
            idle = argSeconds(i, argc, argv);
        } else if (std::strcmp(argv[i], "--") == 0) {
            programAt = i + 1;
            break;
        }
    }
    if (programAt < 0 || programAt >= argc) {
        std::fprintf(
            stderr, "usage: window-watch [--watch S] [--settle S] [--idle S] -- PROGRAM ARGS...\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "window-watch: no X display with MIT-SHM\n");
        return 1;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen);
    const int height = DisplayHeight(display, screen);
    XShmSegmentInfo shm{};
    XImage* image =
        XShmCreateImage(display, DefaultVisual(display, screen),
                        static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                        &shm, static_cast<unsigned>(width), static_cast<unsigned>(height));
    shm.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * height,
                       IPC_CREAT | 0600);
    shm.shmaddr = image->data = static_cast<char*>(shmat(shm.shmid, nullptr, 0));
    shm.readOnly = False;
    XShmAttach(display, &shm);
    shmctl(shm.shmid, IPC_RMID, nullptr);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[programAt], argv + programAt);
        std::perror("window-watch: exec");
        _exit(127);
    }

    double mapped = -1.0;
    double first = -1.0;
    std::vector<double> changes;
    std::uint64_t lastHash = 0;
    double longest = 0.0;
    double lastAsleep = -1.0;  // when the main thread was last seen asleep after the picture
    const auto watchEnd =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(watch));
    while (Clock::now() < watchEnd) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && mapped < 0) {
                mapped = msSince(start, Clock::now());
            }
        }
        XShmGetImage(display, root, image, 0, 0, AllPlanes);
        const Clock::time_point seen = Clock::now();
        const Look now = look(*image);
        if (!now.uniform && first < 0) {
            first = msSince(start, seen);
        }
        if (first >= 0 && now.hash != lastHash) {
            changes.push_back(msSince(start, seen));
        }
        lastHash = now.hash;
        if (first >= 0) {
            const char state = mainThreadState(child);
            const double at = msSince(start, Clock::now());
            if (state == 'S' || state == 'Z') {
                lastAsleep = at;
            } else if (lastAsleep >= 0) {
                longest = std::max(longest, at - lastAsleep);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::this_thread::sleep_until(
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(settle)));
    const long rss = residentKb(child);
    ThreadTimes threads(child);
    threads.add();
    const std::uint64_t cpu0 = threads.total();
    const std::uint64_t main0 = mainThreadNanoseconds(child);
    const Clock::time_point t0 = Clock::now();
    // Looked at every 50 ms, so a thread that ends meanwhile loses at most that much of its time.
    const auto idleEnd =
        t0 + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(idle));
    while (Clock::now() < idleEnd) {
        std::this_thread::sleep_until(
            std::min(idleEnd, Clock::now() + std::chrono::milliseconds(50)));
        threads.add();
    }
    const std::uint64_t cpu1 = threads.total();
    const std::uint64_t main1 = mainThreadNanoseconds(child);
    const double wall = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();

    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XShmDetach(display, &shm);
    shmdt(shm.shmaddr);
    XCloseDisplay(display);
    std::printf("%.1f %.1f %.1f %ld %.4f %.4f %zu\n", mapped, first, longest, rss,
                100.0 * static_cast<double>(cpu1 - cpu0) / wall,
                100.0 * static_cast<double>(main1 - main0) / wall, changes.size());
    return first < 0 ? 1 : 0;
}
