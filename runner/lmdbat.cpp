#include "runner/lmdbat.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pc/config.h"
#include "pc/dos_session.h"
#include "runner/batch_runner.h"
#include "runner/session_file.h"

extern char** environ;

namespace runner {

namespace {

pc::DosDrives* critical_drives = nullptr;

// DOS asked "Abort, Retry, Fail?"; nobody sits at this prompt, so the call fails.
void critical_error_interrupt() {
  pc::CriticalErrors& errors = critical_drives->critical_errors();
  const pc::CriticalErrorFrame& frame = errors.frame();
  bool writing = (frame.ax >> 8) & 0x01;
  std::printf("Not ready %s drive %c\n", writing ? "writing" : "reading", 'A' + (frame.ax & 0xFF));
  errors.answer(pc::CriticalAnswer::Fail);
}

pc::DriveConfig drive_config() {
  pc::Environment drive_variables;
  for (auto& [name, value] : pc::process_environment())
    if (name == "LMD_DRIVES" || name == "LMD_FLOPPIES") drive_variables.emplace_back(name, value);
  pc::ConfigProblems problems;
  pc::MachineConfig config = pc::read_machine_config(drive_variables, problems);
  for (const std::string& warning : problems.warnings)
    std::fprintf(stderr, "lmdbat: %s\n", warning.c_str());
  return config.drives;
}

std::string working_directory() {
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  return cwd ? cwd.get() : "/";
}

}  // namespace

int run_lmdbat(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    std::fprintf(stderr, "usage: lmdbat FILE.BAT [ARGUMENTS]\n");
    return 2;
  }
  pc::InterruptVectors vectors;
  pc::DosDrives drives(drive_config(), vectors);
  critical_drives = &drives;
  vectors.set(pc::vec::CRITICAL_ERROR, critical_error_interrupt);
  std::vector<std::string> notes;
  drives.start_in_host_directory(working_directory(), notes);
  for (const std::string& note : notes) std::fprintf(stderr, "lmdbat: %s\n", note.c_str());

  SessionFile session;
  std::string error;
  if (session.path().empty())
    std::fprintf(stderr, "lmdbat: no DOS session file (%s); programs start where they are run\n",
                 session.error().c_str());
  else if (!pc::write_dos_session(session.path(), pc::capture_dos_session(drives), error))
    std::fprintf(stderr, "lmdbat: %s: %s\n", pc::SESSION_VARIABLE, error.c_str());

  DosEnvironment environment = DosEnvironment::from_host(environ);
  BatchRunner runner(drives, environment, session.path(), stdout, stderr);
  bool ran = runner.run_file(arguments[0], arguments, error);
  critical_drives = nullptr;
  if (!ran) {
    std::fprintf(stderr, "lmdbat: cannot read the batch file %s: %s\n", arguments[0].c_str(),
                 error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace runner
