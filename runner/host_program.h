#pragma once
// Running one host program as DOS ran a program: named directly, with its arguments as
// separate argv entries (no host shell is involved), in a given host directory, and its
// exit code coming back as the errorlevel. Ctrl-C in the terminal reaches the program (the
// terminal signals its whole process group); SIGTERM and SIGHUP sent to the runner are
// passed on to it (batch_signals.h), and it dies with a runner that is killed.
#include <string>
#include <vector>

namespace runner {

struct HostRun {
  bool started = false;
  int exit_code = 0;  // the exit code; 128 + the signal for a program a signal ended
  int signal = 0;     // the signal that ended it, or 0
  std::string error;  // why it did not start
};

// `arguments` are argv[1..]; argv[0] is `program`, a host path.
HostRun run_host_program(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory, const std::vector<std::string>& environment);

}  // namespace runner
