#include "adapter/host_povray.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pc/printable.h"

namespace adapter {

namespace {

volatile sig_atomic_t child_pid = 0;

void pass_on(int signal) {
  if (child_pid > 0) kill(child_pid, signal);
}

bool same_file(const std::string& a, const std::string& b) {
  struct stat first, second;
  return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool runnable(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
         access(path.c_str(), X_OK) == 0;
}

std::string search(const std::string& name, const std::string& search_path,
                   const std::string& self) {
  size_t at = 0;
  while (at <= search_path.size()) {
    size_t end = search_path.find(':', at);
    if (end == std::string::npos) end = search_path.size();
    // An empty entry is the working directory.
    std::string directory = end > at ? search_path.substr(at, end - at) : std::string(".");
    std::string candidate = directory + "/" + name;
    if (runnable(candidate) && (self.empty() || !same_file(candidate, self))) return candidate;
    at = end + 1;
  }
  return {};
}

class SignalDisposition {
 public:
  SignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_, &action, &saved_);
  }
  ~SignalDisposition() { sigaction(signal_, &saved_, nullptr); }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

 private:
  int signal_;
  struct sigaction saved_;
};

}  // namespace

std::string find_host_povray(const std::string& chosen, const std::string& search_path,
                             const std::string& self) {
  if (!chosen.empty())
    return chosen.find('/') != std::string::npos ? chosen : search(chosen, search_path, "");
  return search("povray", search_path, self);
}

int run_host_povray(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = arguments;
  std::string name = "povray";
  std::vector<char*> argv{name.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  // The terminal's Ctrl-C and Ctrl-\ go to POV-Ray alone, as system() arranges it.
  SignalDisposition interrupt(SIGINT, SIG_IGN), quit(SIGQUIT, SIG_IGN);
  SignalDisposition terminate(SIGTERM, pass_on), hang_up(SIGHUP, pass_on);
  // Held back until the child's pid is known, so that none is lost in between.
  sigset_t passed, saved;
  sigemptyset(&passed);
  sigaddset(&passed, SIGTERM);
  sigaddset(&passed, SIGHUP);
  sigprocmask(SIG_BLOCK, &passed, &saved);
  pid_t pid = fork();
  if (pid < 0) {
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    std::fprintf(stderr, "povray adapter: cannot start POV-Ray: %s\n", std::strerror(errno));
    return 127;
  }
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    execv(program.c_str(), argv.data());
    std::fprintf(stderr, "povray adapter: cannot run %s: %s\n", pc::printable(program).c_str(),
                 std::strerror(errno));
    _exit(127);
  }
  child_pid = pid;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  child_pid = 0;
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace adapter
