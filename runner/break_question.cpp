#include "runner/break_question.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "runner/batch_signals.h"

namespace runner {

namespace {

enum class Answer { Yes, No, Other, Gone };

// One line from the terminal; a Ctrl-C or a signal that ends the run cuts it short.
Answer read_answer() {
  std::string line;
  for (;;) {
    char c = 0;
    ssize_t got = ::read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) {
      if (ending_signal() != 0) return Answer::Gone;
      if (take_interrupt()) return Answer::Other;
      continue;
    }
    if (got <= 0) return Answer::Gone;
    // A program may leave the terminal raw: its Enter is a CR.
    if (c == '\n' || c == '\r') break;
    if (c != ' ' && c != '\t') line += c;
  }
  if (line == "y" || line == "Y") return Answer::Yes;
  if (line == "n" || line == "N") return Answer::No;
  return Answer::Other;
}

}  // namespace

bool terminate_batch_job(std::FILE* out) {
  if (!::isatty(STDIN_FILENO)) return true;
  for (;;) {
    std::fputs("\nTerminate batch job (Y/N)? ", out);
    std::fflush(out);
    switch (read_answer()) {
      case Answer::Yes:
      case Answer::Gone:
        return true;
      case Answer::No:
        return false;
      case Answer::Other:
        break;
    }
  }
}

}  // namespace runner
