#include "engine/prefs/data_dir_lock.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace {

using engine::DataDirLock;

TEST(DataDirLock, OneHolderAtATimeUntilItLetsGo) {
    test::TempDir dir;
    // Neither "new" nor the folder inside it exists yet, so acquire has to create both levels.
    const auto data = dir.path() / "new" / "colorballs";
    auto first = DataDirLock::acquire(data);
    ASSERT_EQ(first.status, DataDirLock::Status::Locked) << first.error;
    ASSERT_NE(first.lock, nullptr);

    // The lock file is owner-only and names its holder.
    struct stat info {};
    const auto file = data / DataDirLock::kFileName;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), std::to_string(getpid()) + "\n");

    // A second taker (another open file, as another process has) is refused and told who holds it.
    auto second = DataDirLock::acquire(data);
    EXPECT_EQ(second.status, DataDirLock::Status::HeldElsewhere);
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_EQ(second.ownerPid, static_cast<long>(getpid()));

    // Destroying the lock object is what releases the directory; the third attempt succeeds in the
    // same process.
    first.lock.reset();
    auto third = DataDirLock::acquire(data);
    EXPECT_EQ(third.status, DataDirLock::Status::Locked);
}

TEST(DataDirLock, FailsWhenTheDirectoryCannotBeMade) {
    test::TempDir dir;
    // A regular file stands where a parent directory is needed, so creation fails whatever
    // permissions the test runs with.
    std::ofstream(dir.path() / "file") << "x";
    auto taken = DataDirLock::acquire(dir.path() / "file" / "data");
    EXPECT_EQ(taken.status, DataDirLock::Status::Failed);
    EXPECT_EQ(taken.lock, nullptr);
    EXPECT_FALSE(taken.error.empty());
}

// A link (to nowhere, or anywhere) where the lock file belongs is never followed: the directory
// itself is locked, one copy at a time still, and the warning says what is there.
TEST(DataDirLock, ALinkInTheLockFilesPlaceLocksTheDirectoryInstead) {
    test::TempDir dir;
    const auto data = dir.path() / "data";
    std::filesystem::create_directories(data);
    const auto target = dir.path() / "elsewhere";
    std::filesystem::create_symlink(target, data / DataDirLock::kFileName);
    auto first = DataDirLock::acquire(data);
    ASSERT_EQ(first.status, DataDirLock::Status::Locked) << first.error;
    EXPECT_NE(first.error.find("is a symbolic link"), std::string::npos) << first.error;
    EXPECT_FALSE(std::filesystem::exists(target)) << "the link was followed";
    auto second = DataDirLock::acquire(data);
    EXPECT_EQ(second.status, DataDirLock::Status::HeldElsewhere) << second.error;
    first.lock.reset();
    EXPECT_EQ(DataDirLock::acquire(data).status, DataDirLock::Status::Locked);
}

// A data directory that is a link to nowhere says so, not "File exists".
TEST(DataDirLock, ADataDirectoryLinkedToNowhereSaysSo) {
    test::TempDir dir;
    const auto data = dir.path() / "data";
    std::filesystem::create_symlink(dir.path() / "gone", data);
    auto taken = DataDirLock::acquire(data);
    EXPECT_EQ(taken.status, DataDirLock::Status::Failed);
    EXPECT_NE(taken.error.find("symbolic link"), std::string::npos) << taken.error;
    EXPECT_NE(taken.error.find("does not exist"), std::string::npos) << taken.error;
}

}  // namespace
