#include "runner/batch_signals.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <array>

namespace runner {

namespace {

// The signals whose disposition a program gets from lmdbat's starter.
constexpr std::array<int, 5> PASSED_DISPOSITIONS{SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE};
constexpr std::array<int, 2> ENDING_SIGNALS{SIGTERM, SIGHUP};

volatile sig_atomic_t interrupted = 0;
volatile sig_atomic_t ending = 0;
volatile sig_atomic_t running_child = 0;
bool installed = false;
std::array<bool, NSIG> ignored_at_start{};
std::array<struct sigaction, NSIG> before{};

// A Ctrl-C while a program runs is that program's: the terminal sent it to the program too.
void on_interrupt(int) {
  if (running_child == 0) interrupted = 1;
}

void on_ending(int signal) {
  ending = signal;
  pid_t child = running_child;
  if (child > 0) ::kill(child, signal);
}

bool starter_ignored(int signal) {
  struct sigaction had {};
  sigaction(signal, nullptr, &had);
  return had.sa_handler == SIG_IGN;
}

void catch_signal(int signal, void (*handler)(int)) {
  if (ignored_at_start[signal]) return;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, &before[signal]);
}

}  // namespace

BatchSignals::BatchSignals() {
  for (int signal : PASSED_DISPOSITIONS) ignored_at_start[signal] = starter_ignored(signal);
  interrupted = 0;
  ending = 0;
  catch_signal(SIGINT, on_interrupt);
  for (int signal : ENDING_SIGNALS) catch_signal(signal, on_ending);
  installed = true;
}

BatchSignals::~BatchSignals() {
  installed = false;
  for (int signal : {SIGINT, SIGTERM, SIGHUP})
    if (!ignored_at_start[signal]) sigaction(signal, &before[signal], nullptr);
}

bool take_interrupt() {
  if (!interrupted) return false;
  interrupted = 0;
  return true;
}

int ending_signal() { return ending; }

ProgramStart::ProgramStart() {
  sigset_t hold;
  sigfillset(&hold);
  sigprocmask(SIG_BLOCK, &hold, &held_);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGQUIT, &ignore, &quit_);
}

ProgramStart::~ProgramStart() {
  running_child = 0;
  sigprocmask(SIG_SETMASK, &held_, nullptr);
  sigaction(SIGQUIT, &quit_, nullptr);
}

void ProgramStart::started(pid_t child) {
  // What was held back came before the program ran: a Ctrl-C then is the runner's.
  sigprocmask(SIG_SETMASK, &held_, nullptr);
  running_child = child;
  // A SIGTERM that came before the program was known is passed on now.
  if (ending != 0 && child > 0) ::kill(child, ending);
}

bool ProgramStart::starter_ignores(int signal) const {
  if (installed) return ignored_at_start[signal];
  if (signal == SIGQUIT) return quit_.sa_handler == SIG_IGN;
  return starter_ignored(signal);
}

void ProgramStart::prepare_child(pid_t runner) const {
  // A handler of the runner's must not run in the child before the exec resets it.
  for (int signal : PASSED_DISPOSITIONS)
    ::signal(signal, starter_ignores(signal) ? SIG_IGN : SIG_DFL);
  sigprocmask(SIG_SETMASK, &held_, nullptr);
  // SIGTERM lets a program clean up (the adapter stops POV-Ray and takes its files away);
  // where the starter made SIGTERM ignored only SIGKILL ends it.
  int death = starter_ignores(SIGTERM) ? SIGKILL : SIGTERM;
  ::prctl(PR_SET_PDEATHSIG, death);
  // The runner may have died before the prctl: then no signal would come. Not raise():
  // it names the thread the runner's memory records, which is the runner's.
  if (::getppid() != runner) ::kill(::getpid(), death);
}

}  // namespace runner
