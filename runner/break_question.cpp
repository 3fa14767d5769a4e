#include "runner/break_question.h"

#include <poll.h>
#include <pthread.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>

#include "runner/batch_signals.h"

namespace runner {

namespace {

enum class Answer { Yes, No, Again, Gone };

// The terminal of standard input reads one key at a time, without echo and without the
// keys that signal (Ctrl-C comes as its byte); the modes it had come back when the object
// goes, on every way out of the question, a signal that ends the run among them.
class OneKeyTerminal {
 public:
  OneKeyTerminal() {
    if (::tcgetattr(STDIN_FILENO, &before_) != 0) return;
    termios keys = before_;
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    changed_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &keys) == 0;
  }
  ~OneKeyTerminal() {
    if (changed_) ::tcsetattr(STDIN_FILENO, TCSANOW, &before_);
  }
  OneKeyTerminal(const OneKeyTerminal&) = delete;
  OneKeyTerminal& operator=(const OneKeyTerminal&) = delete;

  // The terminal's own interrupt and end-of-input keys, as they were set.
  cc_t interrupt_key() const { return before_.c_cc[VINTR]; }
  cc_t end_key() const { return before_.c_cc[VEOF]; }

 private:
  termios before_{};
  bool changed_ = false;
};

bool is(char c, cc_t key) { return key != _POSIX_VDISABLE && static_cast<cc_t>(c) == key; }

// SIGINT, SIGTERM and SIGHUP held back while the question looks at what they noted, so
// that one coming just before the wait for a key ends that wait instead of being missed.
class HeldSignals {
 public:
  HeldSignals() {
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, signal);
    ::pthread_sigmask(SIG_BLOCK, &held, &before_);
  }
  ~HeldSignals() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // Until standard input has a key or its end, or a signal came; the signals arrive only
  // in here.
  bool wait_for_input() const {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::ppoll(&input, 1, nullptr, &before_) > 0;
  }

 private:
  sigset_t before_{};
};

// Keys until one that answers; every other key is passed over without a word. The key
// that answers stands after the question, as DOS echoed it.
Answer read_answer(const OneKeyTerminal& terminal, std::FILE* out) {
  HeldSignals signals;
  for (;;) {
    if (ending_signal() != 0) return Answer::Gone;
    if (take_interrupt()) return Answer::Again;
    if (!signals.wait_for_input()) {
      if (errno == EINTR) continue;
      return Answer::Gone;
    }
    char c = 0;
    if (::read(STDIN_FILENO, &c, 1) != 1) return Answer::Gone;
    if (c == 'y' || c == 'Y' || c == 'n' || c == 'N') {
      std::fputc(c, out);
      std::fputc('\n', out);
      return c == 'y' || c == 'Y' ? Answer::Yes : Answer::No;
    }
    if (is(c, terminal.interrupt_key())) return Answer::Again;
    if (is(c, terminal.end_key())) return Answer::Gone;
  }
}

}  // namespace

bool terminate_batch_job(std::FILE* out) {
  if (!::isatty(STDIN_FILENO)) return true;
  OneKeyTerminal terminal;
  for (;;) {
    std::fputs("\nTerminate batch job (Y/N)? ", out);
    std::fflush(out);
    const Answer answer = read_answer(terminal, out);
    std::fflush(out);
    switch (answer) {
      case Answer::Yes:
      case Answer::Gone:
        return true;
      case Answer::No:
        return false;
      case Answer::Again:
        break;
    }
  }
}

}  // namespace runner
