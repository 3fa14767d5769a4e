#pragma once
// A child program whose standard error the adapter reads through a pipe and shows through a
// StatusFilter: POV-Ray itself, or GNU parallel running POV-Ray on several hosts.
#include <cstdint>
#include <string>
#include <vector>

#include "adapter/status_filter.h"

namespace adapter {

struct ChildCommand {
  std::string program;                 // a path, or a name looked up on PATH
  std::vector<std::string> arguments;  // after argv[0]
  std::string name = "povray";         // argv[0]
  std::string directory;               // where it runs; empty: here
  bool quiet = false;                  // its standard error goes nowhere
};

// Called about every quarter second while the child runs, and once at its end, with the
// time in ms of the clock the filter is fed with; returns what to write to standard error.
class StatusTick {
 public:
  virtual std::string tick(int64_t now_ms) = 0;

 protected:
  ~StatusTick() = default;
};

// Runs `command` directly, never through a shell, its standard error through `filter` to
// ours, and waits for it. The terminal's Ctrl-C and Ctrl-\ reach the child from the
// terminal itself; the same signals sent to the adapter alone, and SIGTERM and SIGHUP, are
// passed on to it; a child that has not ended 5 s after SIGTERM, SIGHUP or SIGQUIT is killed
// (SIGKILL). The adapter lives on to clear its progress line. Returns the child's
// exit code, 128 + the signal when a signal ended it, or 127 (with a line on standard error)
// when it could not be started.
int run_with_status(const ChildCommand& command, StatusFilter& filter, StatusTick* tick = nullptr);

// Whether a SIGINT (Ctrl-C) reached the adapter during the last run_with_status.
bool interrupted();
// The last of SIGQUIT, SIGTERM and SIGHUP that reached it then, or 0.
int stopping_signal();

// Sends `signal` to the child that run_with_status runs now, if any: for a child that may
// have ignored the first one (GNU parallel does until its jobs start).
void signal_child(int signal);

// The width of the terminal on `fd`, 80 when it cannot be asked.
int terminal_width(int fd);

// The time in ms on the clock run_with_status feeds the filter with.
int64_t monotonic_ms();

}  // namespace adapter
