#pragma once
// The interpreter of batch files, as the DOS command interpreter ran start.bat and the
// files users write: echo, rem, labels and goto, drive lines, cd, if (errorlevel, exist,
// ==), set and %expansion, call, shift, path, and programs found by name. DOS's own
// messages ("Bad command or file name", "Label not found", ...) go to `out` as DOS printed
// them on the console; the runner's own problems go to `err` with "lmdbat: " before them.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_drives.h"
#include "runner/dos_environment.h"

namespace runner {

// How deep CALL nests before the batch ends: DOS ran out of memory at some depth too.
inline constexpr size_t CALL_DEPTH_MAX = 64;

class BatchRunner {
 public:
  // `session_file` (may be empty) is saved before each program and loaded after it.
  BatchRunner(pc::DosDrives& drives, DosEnvironment& environment, std::string session_file,
              std::FILE* out, std::FILE* err);
  BatchRunner(const BatchRunner&) = delete;
  BatchRunner& operator=(const BatchRunner&) = delete;

  // Runs the batch file at the host path `file` to its end; `arguments` are %0..%n. False,
  // with `error` set, if the file cannot be read.
  bool run_file(const std::string& file, std::vector<std::string> arguments, std::string& error);
  // One line as it would run in a batch file: label lines are passed over, an @ in front
  // keeps it from being echoed, then it is expanded, echoed while echo is on, and run. A
  // batch file it starts runs to its end.
  void run_line(std::string_view line);

  uint8_t errorlevel() const { return errorlevel_; }
  // 0 when the batch ran to its end; INTERRUPTED_EXIT_CODE when Ctrl-C ended it; 128 + N
  // when signal N ended a program or the runner (a crash is no errorlevel to test).
  int end_code() const { return end_code_; }
  bool echo_on() const { return echo_; }
  // What DOS shows before a command: "C:\LUMIDESK>".
  std::string prompt() const;

 private:
  struct Frame {
    std::vector<std::string> lines;
    size_t next = 0;
    std::vector<std::string> arguments;
  };

  void run_frames();
  // Ctrl-C or a signal for the runner ends the batch here, between lines.
  bool stopped_between_lines();
  void end_all(int code);
  void interrupted();
  void run_batch_line(std::string_view line);
  void execute(std::string_view command, bool called);

  // Whether the runner refuses a line with < > | before the built-in sees it.
  enum class Redirection { Refused, Unchecked };
  // A built-in command: its name, the member that runs it with the text behind the name,
  // and the redirection rule for its line. A new built-in is one row and one member.
  struct Builtin {
    std::string_view name;
    void (BatchRunner::*run)(std::string_view rest);
    Redirection redirection;
  };
  static const Builtin BUILTINS[];
  // The built-in `command` starts with, or none.
  static const Builtin* builtin_of(std::string_view command);

  void rem_command(std::string_view rest);
  void echo_command(std::string_view rest);
  void goto_command(std::string_view rest);
  void if_command(std::string_view rest);
  void set_command(std::string_view rest);
  void cd_command(std::string_view rest);
  void call_command(std::string_view rest);
  void shift_command(std::string_view rest);
  void path_command(std::string_view rest);
  void drive_line(char letter);
  void run_program(std::string_view command, bool called);
  void start_batch(const std::string& file, std::vector<std::string> arguments, bool called);
  void run_host(const std::string& program, std::string_view name, std::string_view tail);
  bool file_exists(std::string_view pattern);
  void say(std::string_view line);
  void warn(const std::string& line);

  pc::DosDrives& drives_;
  DosEnvironment& env_;
  std::string session_file_;
  std::FILE* out_;
  std::FILE* err_;
  std::vector<Frame> frames_;
  uint8_t errorlevel_ = 0;
  int end_code_ = 0;
  bool echo_ = true;
};

}  // namespace runner
