#include "runner/lmdbat.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "pc/dos/dos_session.h"
#include "pc/dos/drive_config.h"
#include "pc/files/printable.h"
#include "pc/files/working_directory.h"
#include "runner/batch_runner.h"
#include "runner/batch_signals.h"
#include "runner/session_file.h"

extern char** environ;

namespace runner {

namespace {

// The interrupt handler takes no arguments, so it finds the drives here. Set only while run_batch
// runs the batch; the handler does not check for null.
pc::DosDrives* critical_drives = nullptr;

// Its lines quote host paths and the words it was given: no control code reaches the
// terminal through them.
void warn(const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", PROGRAM_NAME, pc::printable(line).c_str());
}

// DOS asked "Abort, Retry, Fail?"; nobody sits at this prompt, so the call fails.
void critical_error_interrupt() {
  pc::CriticalErrors& errors = critical_drives->critical_errors();
  const pc::CriticalErrorFrame& frame = errors.frame();
  // Bit 0 of AH marks a write and AL is the drive, 0 for A: ax 0x0102 prints "Not ready writing
  // drive C".
  bool writing = (frame.ax >> 8) & 0x01;
  std::printf("Not ready %s drive %c\n", writing ? "writing" : "reading", 'A' + (frame.ax & 0xFF));
  errors.answer(pc::CriticalAnswer::Fail);
}

pc::DriveConfig drive_config() {
  std::vector<std::string> warnings;
  pc::DriveConfig drives = pc::read_drive_config(pc::process_environment(), warnings);
  for (const std::string& warning : warnings) warn(warning);
  return drives;
}

int run_batch(const std::vector<std::string>& arguments) {
  pc::InterruptVectors vectors;
  pc::DosDrives drives(drive_config(), vectors);
  critical_drives = &drives;
  vectors.set(pc::vec::CRITICAL_ERROR, critical_error_interrupt);
  std::vector<std::string> notes;
  std::string directory = pc::working_directory();
  drives.start_in_host_directory(directory.empty() ? "/" : directory, notes);
  for (const std::string& note : notes) warn(note);

  // Without a session the programs cannot find where DOS stands, nor which round they are
  // in: the batch is not run at all.
  SessionFile session;
  std::string error;
  if (session.path().empty()) {
    warn(session.error() + "; the batch is not run");
    return 1;
  }
  if (!session.note().empty()) {
    warn(session.note());
    // The programs make their temporary files by TMPDIR too: they get the place that serves.
    ::setenv("TMPDIR", session.place().c_str(), 1);
  }
  if (!pc::write_dos_session(session.path(), pc::capture_dos_session(drives), error))
    warn(std::string(pc::SESSION_VARIABLE) + ": " + error);

  DosEnvironment environment = DosEnvironment::from_host(environ);
  BatchRunner runner(drives, environment, session.path(), stdout, stderr);
  bool ran = runner.run_file(arguments[0], arguments, error);
  critical_drives = nullptr;
  if (!ran) {
    warn("cannot read the batch file " + arguments[0] + ": " + error);
    return 1;
  }
  return runner.end_code();
}

}  // namespace

int run_lmdbat(const std::vector<std::string>& arguments) {
  if (arguments.empty()) {
    std::fprintf(stderr, "usage: lmdbat FILE.BAT [ARGUMENTS]\n");
    return 2;
  }
  int code = 0;
  {
    // Its destructor puts the old handlers back but leaves the noted signal, so ending_signal()
    // still answers after the block.
    BatchSignals signals;
    code = run_batch(arguments);
  }
  // SIGTERM or SIGHUP ended the batch: now that the session is gone, lmdbat ends by it.
  if (int signal = ending_signal()) {
    // Death by a signal does not flush stdio, so buffered output must go out first.
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    // Reached only if the raise did not end the process; SIGTERM (15) then gives 143.
    return 128 + signal;
  }
  return code;
}

}  // namespace runner
