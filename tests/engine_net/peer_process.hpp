#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

// A helper server run for a test: started with a pipe on its standard input (closing it asks
// the server to stop) and one on its standard output, whose first line it reads. Stopped and
// waited for when destroyed, so nothing is left running.
class PeerProcess {
  public:
    explicit PeerProcess(std::vector<std::string> command) {
        int in[2] = {-1, -1};
        int out[2] = {-1, -1};
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (std::string& part : command) {
            argv.push_back(part.data());
        }
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = fdopen(out[0], "r");
        if (output_ != nullptr && pid_ > 0) {
            char line[256] = {};
            if (std::fgets(line, sizeof line, output_) != nullptr) {
                firstLine_ = line;
                while (!firstLine_.empty() &&
                       (firstLine_.back() == '\n' || firstLine_.back() == '\r')) {
                    firstLine_.pop_back();
                }
            }
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { stop(); }

    // What the server printed first (its port, for instance); empty when it failed to start.
    const std::string& firstLine() const { return firstLine_; }

    void stop() {
        if (input_ >= 0) {
            close(input_);
            input_ = -1;
        }
        if (pid_ > 0) {
            // A second after the polite request, it is stopped for good.
            for (int i = 0; i < 100; ++i) {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                usleep(10'000);
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
        if (output_ != nullptr) {
            std::fclose(output_);
            output_ = nullptr;
        }
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::FILE* output_ = nullptr;
    std::string firstLine_;
};
