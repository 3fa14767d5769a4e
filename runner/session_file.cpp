#include "runner/session_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "pc/files/temporary_place.h"

namespace runner {

namespace {

// What the signal handler removes: fixed copies, since it may not allocate.
std::array<char, 4096> removal_file{};
std::array<char, 4096> removal_directory{};
// SIGPIPE: a batch's output piped into a program that has ended; SIGQUIT: Ctrl-\. Ctrl-C,
// SIGTERM and SIGHUP end the batch between lines (batch_signals.h), which removes it too.
constexpr int CLEANUP_SIGNALS[] = {SIGQUIT, SIGPIPE};

void remove_and_die(int signal) {
  if (removal_file[0] != '\0') ::unlink(removal_file.data());
  if (removal_directory[0] != '\0') ::rmdir(removal_directory.data());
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

bool copy_into(std::array<char, 4096>& buffer, const std::string& text) {
  if (text.size() >= buffer.size()) return false;
  std::memcpy(buffer.data(), text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

SessionFile::SessionFile() {
  pc::TemporaryDirectory made = pc::make_temporary_directory("lmdbat-", pc::process_environment());
  note_ = made.note;
  if (made.path.empty()) {
    error_ = made.error;
    return;
  }
  directory_ = made.path;
  place_ = made.place;
  std::string file = directory_ + "/session";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error_ = file + ": " + std::strerror(errno);
    ::rmdir(directory_.c_str());
    directory_.clear();
    return;
  }
  ::close(fd);
  path_ = file;
  if (removal_file[0] == '\0' && copy_into(removal_directory, directory_) &&
      copy_into(removal_file, path_))
    install_cleanup();
}

SessionFile::~SessionFile() {
  if (directory_.empty()) return;
  if (path_ == removal_file.data()) {
    removal_file[0] = '\0';
    removal_directory[0] = '\0';
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

}  // namespace runner
