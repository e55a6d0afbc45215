#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace test_support {

// The user and group "nobody" has on Debian.
inline constexpr uid_t kNobody = 65534;

// Runs `body` as a user that file permissions bind: this process's user unless it is root (as
// CI runs), otherwise a child process that has become "nobody", after `owned` (and everything in
// it) is given to that user, so that its modes are what binds. The child's failed expectations
// are printed as usual and fail the test.
inline void runUnprivileged(const std::vector<std::filesystem::path>& owned,
                            const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    for (const auto& top : owned) {
        ASSERT_EQ(lchown(top.c_str(), kNobody, kNobody), 0) << top;
        if (std::filesystem::is_directory(top)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(top)) {
                ASSERT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
            }
        }
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
            std::fprintf(stderr, "cannot become nobody\n");
            _exit(2);
        }
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the part run as nobody failed (status " << status << "; its messages are above)";
}

}  // namespace test_support
