#include "adapter/child_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "adapter/adapter_messages.h"
#include "pc/files/host_file_descriptor.h"
#include "pc/files/printable.h"

namespace adapter {

namespace {

constexpr int TICK_MS = 250;
// How long a child may take to stop after a SIGTERM, SIGHUP or SIGQUIT was passed on before
// it is killed: POV-Ray stops a render at once, but not while it allocates a huge picture.
constexpr int64_t STOP_GRACE_MS = 5000;

volatile sig_atomic_t child_pid = 0;
volatile sig_atomic_t interrupt_seen = 0;
volatile sig_atomic_t stop_signal = 0;

void pass_on(int signal) {
  if (signal != SIGINT) stop_signal = signal;
  if (child_pid > 0) kill(child_pid, signal);
}

// A Ctrl-C typed at the terminal reaches the whole foreground group, the child too; only a
// signal sent to the adapter alone is passed on, so that the child never gets it twice.
void pass_on_if_sent(int signal, siginfo_t* info, void*) {
  if (signal == SIGINT)
    interrupt_seen = 1;
  else
    stop_signal = signal;
  if (info && info->si_code == SI_KERNEL) return;
  pass_on(signal);
}

// A signal that whoever started the adapter ignores (nohup, a background job) stays
// ignored, for the adapter and for its child.
class SignalDisposition {
 public:
  SignalDisposition(int signal, void (*handler)(int)) : signal_(signal) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    install(action);
  }
  SignalDisposition(int signal, void (*handler)(int, siginfo_t*, void*)) : signal_(signal) {
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    install(action);
  }
  ~SignalDisposition() { sigaction(signal_, &saved_, nullptr); }
  SignalDisposition(const SignalDisposition&) = delete;
  SignalDisposition& operator=(const SignalDisposition&) = delete;

  // In the child: ignored if the adapter's starter ignored it, else the default.
  void give_child() const { ::signal(signal_, ignored_ ? SIG_IGN : SIG_DFL); }
  bool ignored() const { return ignored_; }

 private:
  void install(const struct sigaction& action) {
    sigaction(signal_, nullptr, &saved_);
    ignored_ = saved_.sa_handler == SIG_IGN;
    if (!ignored_) sigaction(signal_, &action, nullptr);
  }

  int signal_;
  struct sigaction saved_;
  bool ignored_ = false;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Writes all of `text`; after a failure (a terminal that went away) writes nothing more,
// but the caller keeps reading so that the child is never blocked on a full pipe.
void write_all(int fd, const std::string& text, bool& broken) {
  if (!broken && !pc::write_all(fd, text)) broken = true;
}

// Reads what the pipe holds now; false at its end or on an error.
bool read_some(int fd, StatusFilter& filter, bool& broken) {
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  write_all(STDERR_FILENO,
            filter.feed(std::string_view(buffer, static_cast<size_t>(n)), monotonic_ms()), broken);
  return true;
}

// The child ends with the adapter, however the adapter ends (even by SIGKILL): the kernel
// sends it SIGTERM when its parent dies, so that POV-Ray stops as on a cancel, or SIGKILL
// when the child is to ignore SIGTERM. A parent that died before the request was made is
// seen in getppid, which is then no longer the adapter.
void end_with_parent(pid_t parent, bool terminate_ignored) {
  if (prctl(PR_SET_PDEATHSIG, terminate_ignored ? SIGKILL : SIGTERM) != 0 || getppid() != parent)
    _exit(128 + SIGTERM);
}

void exec_child(const ChildCommand& command, pid_t parent, int error_pipe, const sigset_t& mask,
                const SignalDisposition& terminate,
                std::initializer_list<const SignalDisposition*> dispositions) {
  end_with_parent(parent, terminate.ignored());
  for (const SignalDisposition* disposition : dispositions) disposition->give_child();
  sigprocmask(SIG_SETMASK, &mask, nullptr);
  dup2(error_pipe, STDERR_FILENO);
  close(error_pipe);
  if (command.quiet) {
    int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0) {
      dup2(nowhere, STDERR_FILENO);
      close(nowhere);
    }
  }
  if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) {
    std::fprintf(stderr, "%s: cannot enter %s: %s\n", PROGRAM_NAME,
                 pc::printable(command.directory).c_str(), std::strerror(errno));
    _exit(127);
  }
  std::vector<std::string> words = command.arguments;
  std::string name = command.name;
  std::vector<char*> argv{name.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  if (command.program.find('/') != std::string::npos)
    execv(command.program.c_str(), argv.data());
  else
    execvp(command.program.c_str(), argv.data());
  std::fprintf(stderr, "%s: cannot run %s: %s\n", PROGRAM_NAME,
               pc::printable(command.program).c_str(), std::strerror(errno));
  _exit(127);
}

// A child that was passed a stopping signal (not Ctrl-C, which it may take time to act on
// as it saves its state) is killed once STOP_GRACE_MS have passed since.
class StopGrace {
 public:
  void check(pid_t pid, int64_t now_ms) {
    if (killed_ || stop_signal == 0) return;
    if (stopped_ms_ < 0) stopped_ms_ = now_ms;
    if (now_ms - stopped_ms_ < STOP_GRACE_MS) return;
    kill(pid, SIGKILL);
    killed_ = true;
  }

 private:
  int64_t stopped_ms_ = -1;
  bool killed_ = false;
};

}  // namespace

bool interrupted() { return interrupt_seen != 0; }

int stopping_signal() { return stop_signal; }

void signal_child(int signal) {
  if (child_pid > 0) kill(child_pid, signal);
}

int64_t monotonic_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int terminal_width(int fd) {
  struct winsize size {};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

int run_with_status(const ChildCommand& command, StatusFilter& filter, StatusTick* tick) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "%s: cannot start %s: %s\n", PROGRAM_NAME, command.name.c_str(),
                 std::strerror(errno));
    return 127;
  }
  Fd reader(ends[0]), writer(ends[1]);
  interrupt_seen = 0;
  stop_signal = 0;

  SignalDisposition interrupt(SIGINT, pass_on_if_sent), quit(SIGQUIT, pass_on_if_sent);
  SignalDisposition terminate(SIGTERM, pass_on), hang_up(SIGHUP, pass_on);
  SignalDisposition broken_pipe(SIGPIPE, SIG_IGN);
  // Held back until the child's pid is known, so that none is lost in between.
  sigset_t passed, saved;
  sigemptyset(&passed);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&passed, signal);
  sigprocmask(SIG_BLOCK, &passed, &saved);
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    sigprocmask(SIG_SETMASK, &saved, nullptr);
    std::fprintf(stderr, "%s: cannot start %s: %s\n", PROGRAM_NAME, command.name.c_str(),
                 std::strerror(errno));
    return 127;
  }
  if (pid == 0)
    exec_child(command, parent, writer.get(), saved, terminate,
               {&interrupt, &quit, &terminate, &hang_up, &broken_pipe});
  child_pid = pid;
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  writer.reset();

  bool broken = false;
  int status = 0;
  bool ended = false;
  int64_t next_tick_ms = monotonic_ms() + TICK_MS;
  StopGrace grace;
  while (true) {
    struct pollfd wanted {
      reader.get(), POLLIN, 0
    };
    int ready = poll(&wanted, 1, TICK_MS);
    if (ready > 0 && !read_some(reader.get(), filter, broken)) break;
    if (!ended && waitpid(pid, &status, WNOHANG) == pid) {
      ended = true;
      child_pid = 0;
    }
    int64_t now_ms = monotonic_ms();
    if (!ended) grace.check(pid, now_ms);
    if (tick && now_ms >= next_tick_ms) {
      write_all(STDERR_FILENO, tick->tick(now_ms), broken);
      next_tick_ms = now_ms + TICK_MS;
    }
    if (ended && ready == 0) break;  // a grandchild may hold the pipe open: do not wait for it
  }
  // Its standard error closed, the child may still be running.
  while (!ended) {
    pid_t got = waitpid(pid, &status, WNOHANG);
    if (got == pid || (got < 0 && errno != EINTR)) break;
    grace.check(pid, monotonic_ms());
    poll(nullptr, 0, 20);
  }
  child_pid = 0;
  if (tick) write_all(STDERR_FILENO, tick->tick(monotonic_ms()), broken);
  write_all(STDERR_FILENO, filter.finish(), broken);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

}  // namespace adapter
