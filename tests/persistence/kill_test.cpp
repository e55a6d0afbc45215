#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/prefs/prefs.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "persistence/guarded_prefs.hpp"
#include "persistence/save_data.hpp"
#include "test_support.hpp"

extern char** environ;

namespace {

// The writer process (kill_writer.cpp) on a data directory, with a pipe on its stdout.
class Writer {
  public:
    explicit Writer(const std::filesystem::path& dir) {
        int fds[2];
        if (pipe(fds) != 0) {
            ADD_FAILURE() << "pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::string path = CB_KILL_WRITER;
        std::string data = dir.string();
        char* argv[] = {path.data(), data.data(), nullptr};
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv, environ) != 0) {
            ADD_FAILURE() << "cannot start " << path;
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        out_ = fds[0];
    }
    ~Writer() {
        kill();
        if (out_ >= 0) {
            close(out_);
        }
    }

    // Waits until the writer has saved once.
    bool waitReady() {
        pollfd poller{out_, POLLIN, 0};
        char ready = 0;
        return poll(&poller, 1, 20000) == 1 && read(out_, &ready, 1) == 1;
    }

    void kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// Opens the store as the game would and returns the generation all values agree on, or -1.
std::int32_t consistentGeneration(const std::filesystem::path& dir) {
    engine::ScopedPrefs prefs(std::make_unique<engine::SqlitePrefStore>(dir));
    std::int32_t generation = GuardedPrefs::GetInt("generation", -1);
    for (int k = 0; k < 5; ++k) {
        // Appended rather than "k" + ...: see kill_writer.cpp.
        EXPECT_EQ(GuardedPrefs::GetInt(std::string("k").append(std::to_string(k)), -2), generation)
            << k;
    }
    auto game = persistence::decodeSaveData(GuardedPrefs::GetString("SaveData"));
    EXPECT_TRUE(game.has_value());
    if (game) {
        EXPECT_EQ(game->scores_, generation);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        EXPECT_EQ(entry.path().filename().string().find("damaged"), std::string::npos);
    }
    return generation;
}

TEST(KilledWriter, StoreAlwaysHoldsOldOrNewValues) {
    test::TempDir dir;
    std::mt19937 random(12345);
    std::int32_t last = 0;
    int kills = 0;
    int savedRounds = 0;  // rounds whose writer reported a finished save
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 60; ++round) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(12)) {
            break;
        }
        Writer writer(dir.path());
        if (round % 6 == 5) {
            // Now and then during start-up, before or while it opens the store.
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        } else {
            ASSERT_TRUE(writer.waitReady());
            ++savedRounds;
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        }
        writer.kill();
        ++kills;
        std::int32_t generation = consistentGeneration(dir.path());
        if (round == 0) {
            ASSERT_GE(generation, 1);
        }
        // Never back to an older state than one already seen.
        EXPECT_GE(generation, last) << "round " << round;
        last = std::max(last, generation);
    }
    EXPECT_GE(kills, 20);
    // Every finished save counts: each such round moved the generation on by at least one.
    EXPECT_GE(last, savedRounds);
}

TEST(KilledWriter, TwoWritersOnOneDirectoryLeaveOneWholeSet) {
    test::TempDir dir;
    std::mt19937 random(54321);
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < 15; ++round) {
        if (std::chrono::steady_clock::now() - started > std::chrono::seconds(5)) {
            break;
        }
        Writer first(dir.path());
        Writer second(dir.path());
        ASSERT_TRUE(first.waitReady());
        ASSERT_TRUE(second.waitReady());
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
        first.kill();
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 10000));
        second.kill();
        EXPECT_GE(consistentGeneration(dir.path()), 1);
    }
}

}  // namespace
