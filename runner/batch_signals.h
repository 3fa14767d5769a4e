#pragma once
// The signals of one batch run. Ctrl-C (SIGINT) that reaches the runner is noted for the
// interpreter to ask about; SIGTERM and SIGHUP are passed on to the running program and
// end the batch once it has ended. Whatever lmdbat's starter ignored (a background start
// ignores SIGINT and SIGQUIT, nohup SIGHUP) stays ignored, in lmdbat and in its programs.
// Without a BatchSignals in place (the interpreter's own tests) nothing is ever noted.
#include <sys/types.h>

#include <csignal>

namespace runner {

class BatchSignals {
 public:
  BatchSignals();
  ~BatchSignals();
  BatchSignals(const BatchSignals&) = delete;
  BatchSignals& operator=(const BatchSignals&) = delete;
};

// A Ctrl-C came since the last call while no program ran; clears the note.
bool take_interrupt();
// The SIGTERM or SIGHUP that ends this run, or 0.
int ending_signal();

// Holds every signal back while a program is started: the child shares the runner's memory
// until its exec, so no handler of the runner's may run in it, and no SIGINT, SIGTERM or
// SIGHUP comes between the start and the runner knowing the program; then the program gets
// them passed on. While it runs Ctrl-\ (SIGQUIT) is the program's alone.
class ProgramStart {
 public:
  ProgramStart();
  ~ProgramStart();
  ProgramStart(const ProgramStart&) = delete;
  ProgramStart& operator=(const ProgramStart&) = delete;

  // In the parent, after the fork: the program is `child`; the held signals arrive now.
  void started(pid_t child);
  // In the child, before the exec: the dispositions lmdbat's starter gave, nothing held,
  // and the parent-death signal, so that the program does not outlive a killed runner.
  // System calls only: the child still runs in the runner's memory.
  void prepare_child(pid_t runner) const;

 private:
  bool starter_ignores(int signal) const;

  sigset_t held_{};
  struct sigaction quit_ {};
};

}  // namespace runner
