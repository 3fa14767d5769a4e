/*
 * Starts a program in a child process whose output and error go to a 100 by 30 pseudo-terminal,
 * and gathers what it writes. The constructor forks and executes; wait() alternates draining the
 * master side with checking for the child's end, after which output() and status() hold the
 * result. The destructor kills and reaps a child still running.
 */
#pragma once
// A program run on a pseudo-terminal of its own, as on a user's terminal.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace lmd_test {

// The adapter on a pseudo-terminal, its output collected from the master side.
class OnATerminal {
 public:
  OnATerminal(const std::vector<std::string>& argv, const std::vector<std::string>& variables,
              const std::filesystem::path& directory) {
    struct winsize size {};
    size.ws_col = 100;
    size.ws_row = 30;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory.c_str()) != 0) _exit(127);
      int null = open("/dev/null", O_RDONLY);
      // Input comes from the null device, so a read there meets end of file; only output and error
      // stay on the terminal.
      if (null >= 0) dup2(null, 0);
      // putenv keeps the pointer itself, so the strings must live until execv.
      for (const std::string& variable : variables) putenv(const_cast<char*>(variable.c_str()));
      unsetenv("DISPLAY");
      std::vector<char*> args;
      for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    // Lets the read loop in drain() stop once the terminal is empty instead of blocking.
    fcntl(master_, F_SETFL, O_NONBLOCK);
  }
  ~OnATerminal() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
    }
    if (master_ >= 0) close(master_);
  }
  OnATerminal(const OnATerminal&) = delete;
  OnATerminal& operator=(const OnATerminal&) = delete;

  bool started() const { return pid_ > 0 && master_ >= 0; }
  int master() const { return master_; }

  // Collects output until the adapter ends; false if it does not within `limit`.
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      drain(50);
      if (!reaped_ && waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
      if (reaped_) {
        // Picks up what was written between the last drain and the child's end.
        drain(50);
        return true;
      }
    }
    return false;
  }
  void drain(int wait_ms) {
    struct pollfd wanted {
      master_, POLLIN, 0
    };
    if (poll(&wanted, 1, wait_ms) <= 0) return;
    char buffer[4096];
    ssize_t n;
    while ((n = read(master_, buffer, sizeof buffer)) > 0)
      output_.append(buffer, static_cast<size_t>(n));
  }
  const std::string& output() const { return output_; }
  int status() const { return status_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  // Raw waitpid status, to be taken apart with WIFEXITED and its like; a failed chdir or execv
  // shows as exit code 127.
  int status_ = -1;
  bool reaped_ = false;
  std::string output_;
};

}  // namespace lmd_test
