#pragma once
// An Xvfb server of a test's own, on the display number it picks itself, and the X tools
// run against it. The server dies with the object.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_drive.h"

namespace lmd_test {

inline bool on_path(const std::string& tool) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(path, dir, ':'))
    if (!dir.empty() && access((std::filesystem::path(dir) / tool).c_str(), X_OK) == 0) return true;
  return false;
}

class XServer {
 public:
  // `scratch` holds the display number file and the tools' output.
  XServer(const std::filesystem::path& scratch, const std::string& screen) : scratch_(scratch) {
    std::filesystem::path number_file = scratch_ / "display.txt";
    int fd = open(number_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    ChildOptions options;
    options.argv = {"Xvfb", "-displayfd", std::to_string(fd), "-screen",
                    "0",    screen,       "-nolisten",        "tcp"};
    server_ = std::make_unique<ChildProcess>(options);
    close(fd);
    // Xvfb names the display once it takes connections.
    for (auto deadline = std::chrono::steady_clock::now() + LIMIT;
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
      std::string text = read_bytes(number_file);
      if (!text.empty() && text.back() == '\n') {
        // Not ":" + text: GCC 12 misreads that as an overlapping copy (-Wrestrict).
        display_ = text.substr(0, text.size() - 1);
        display_.insert(0, 1, ':');
        return;
      }
    }
  }

  // ":N", or empty when the server did not start.
  const std::string& display() const { return display_; }
  void kill_server() { server_.reset(); }

  // Runs an X tool to its end and gives its output, or none when it failed each time: a
  // busy server may turn a new client away at once.
  std::optional<std::string> tool(const std::vector<std::string>& args) const {
    std::filesystem::path output = scratch_ / "tool.txt";
    for (int attempt = 0; attempt < 5; ++attempt) {
      ChildOptions options;
      options.argv = args;
      options.variables = {"DISPLAY=" + display_};
      options.output = output;
      ChildProcess run(options);
      std::optional<int> status = run.wait_for(LIMIT);
      if (status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return read_bytes(output);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

  // The id of the first visible window named `name`, once there; empty after the limit.
  std::string window_id(const std::string& name) const {
    for (auto deadline = std::chrono::steady_clock::now() + LIMIT;
         std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(50))) {
      std::optional<std::string> text =
          tool({"xdotool", "search", "--onlyvisible", "--name", name});
      if (text && !text->empty()) return text->substr(0, text->find('\n'));
    }
    return "";
  }

  static constexpr std::chrono::seconds LIMIT{10};

 private:
  std::filesystem::path scratch_;
  std::unique_ptr<ChildProcess> server_;
  std::string display_;
};

}  // namespace lmd_test
