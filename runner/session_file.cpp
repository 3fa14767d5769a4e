#include "runner/session_file.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace runner {

namespace {

// What the signal handler removes: a fixed copy, since it may not allocate.
std::array<char, 4096> removal_path{};
constexpr int CLEANUP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

void remove_and_die(int signal) {
  if (removal_path[0] != '\0') ::unlink(removal_path.data());
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

void install_cleanup() {
  for (int signal : CLEANUP_SIGNALS) {
    struct sigaction old {};
    sigaction(signal, nullptr, &old);
    if (old.sa_handler == SIG_IGN) continue;  // ignored by whoever started us: stays so
    struct sigaction action {};
    action.sa_handler = remove_and_die;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
  }
}

}  // namespace

SessionFile::SessionFile() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lmdbat-session-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error_ = pattern + ": " + std::strerror(errno);
    return;
  }
  ::close(fd);
  path_ = name.data();
  if (removal_path[0] == '\0' && path_.size() < removal_path.size()) {
    std::memcpy(removal_path.data(), path_.c_str(), path_.size() + 1);
    install_cleanup();
  }
}

SessionFile::~SessionFile() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  if (path_ == removal_path.data()) removal_path[0] = '\0';
}

}  // namespace runner
