/*
 * Runs batch files line by line on a stack of frames, each holding a file's lines, the next index
 * and its arguments. The loop in run_frames takes a line from the top frame, and the line is
 * expanded, echoed and executed as a drive change, a built-in or a program found by name. Starting
 * a batch file only pushes a frame, which the same loop then picks up, so nested CALLs do not
 * recurse. Emptying the stack is how the whole run is stopped, so code that runs a line must not
 * hold on to a frame across it.
 */
#include "runner/batch_runner.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>

#include "pc/dos/dos_session.h"
#include "pc/files/host_file.h"
#include "pc/files/printable.h"
#include "runner/batch_expand.h"
#include "runner/batch_signals.h"
#include "runner/batch_text.h"
#include "runner/break_question.h"
#include "runner/host_program.h"
#include "runner/lmdbat.h"
#include "runner/program_search.h"

namespace runner {

namespace {

// Words of a batch file's arguments: DOS split them at blanks and kept quotes as text.
std::vector<std::string> batch_words(std::string_view text) {
  std::vector<std::string> words;
  // Trimming first means each word has at least one character, so the loop always advances. Quotes
  // do not group: "a b" in quotes gives two words, each keeping its one quote mark.
  while (!(text = trim_left(text)).empty()) {
    std::string_view word = first_word(text);
    words.emplace_back(word);
    text.remove_prefix(word.size());
  }
  return words;
}

bool is_drive_line(std::string_view command) {
  command = trim(command);
  if (command.size() != 2 || command[1] != ':') return false;
  char letter = pc::dos_fold(command[0]);
  return letter >= 'A' && letter <= 'Z';
}

}  // namespace

BatchRunner::BatchRunner(pc::DosDrives& drives, DosEnvironment& environment,
                         std::string session_file, std::FILE* out, std::FILE* err)
    : drives_(drives),
      env_(environment),
      session_file_(std::move(session_file)),
      out_(out),
      err_(err) {}

void BatchRunner::say(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fputc('\n', out_);
}

// The runner's own lines quote batch text and host names: no control code reaches the
// terminal through them.
void BatchRunner::warn(const std::string& line) {
  std::fflush(out_);
  std::fprintf(err_, "%s: %s\n", PROGRAM_NAME, pc::printable(line).c_str());
}

std::string BatchRunner::prompt() const {
  int drive = drives_.current_drive();
  return pc::dos_full_path(drive, drives_.directory_components(drive)) + ">";
}

// True means only that the file was read: a run cut short by Ctrl-C or a signal also returns true,
// and end_code() tells the difference.
bool BatchRunner::run_file(const std::string& file, std::vector<std::string> arguments,
                           std::string& error) {
  std::string text;
  if (!pc::read_host_file(file, text, error)) return false;
  echo_ = true;
  frames_.push_back(Frame{split_batch_lines(text), 0, std::move(arguments)});
  run_frames();
  std::fflush(out_);
  // As at DOS's prompt after a batch file, echo is on again.
  echo_ = true;
  return true;
}

void BatchRunner::end_all(int code) {
  frames_.clear();
  end_code_ = code;
}

void BatchRunner::interrupted() {
  if (terminate_batch_job(out_)) end_all(INTERRUPTED_EXIT_CODE);
}

bool BatchRunner::stopped_between_lines() {
  // Looked at before Ctrl-C, so a run that is ending anyway asks no question. SIGTERM, for
  // example, gives 128 + 15 = 143.
  if (int signal = ending_signal()) {
    end_all(128 + signal);
    return true;
  }
  if (take_interrupt()) interrupted();
  return frames_.empty();
}

void BatchRunner::run_frames() {
  while (!frames_.empty()) {
    // Must come before the reference to the top frame is taken, since it may clear the stack.
    if (stopped_between_lines()) break;
    Frame& frame = frames_.back();
    if (frame.next >= frame.lines.size()) {
      frames_.pop_back();
      continue;
    }
    // A copy: the line may start or end batch files and so move the frames.
    std::string line = frame.lines[frame.next++];
    run_batch_line(line);
  }
}

void BatchRunner::run_line(std::string_view line) {
  // Noted before the line runs, because the line itself may push a frame. Inside a running batch
  // the loop already at work takes that frame up.
  bool outside = frames_.empty();
  run_batch_line(line);
  if (outside) run_frames();
}

void BatchRunner::run_batch_line(std::string_view line) {
  std::string_view text = trim_left(line);
  // Labels are recognised before expansion, so a colon that comes out of a variable does not make
  // a line a label.
  if (text.empty() || label_of(text)) return;
  bool quiet = text.front() == '@';
  if (quiet) text = trim_left(text.substr(1));
  static const std::vector<std::string> no_arguments;
  std::string command =
      expand_batch_line(text, env_, frames_.empty() ? no_arguments : frames_.back().arguments);
  if (echo_ && !quiet) std::fprintf(out_, "\n%s%s\n", prompt().c_str(), command.c_str());
  execute(command, false);
}

void BatchRunner::execute(std::string_view command, bool called) {
  // Trimmed again because expansion can put blanks in front or leave nothing, as when the line is
  // one unset variable.
  command = trim_left(command);
  if (command.empty()) return;
  if (is_drive_line(command)) {
    drive_line(command[0]);
    return;
  }
  const Builtin* builtin = builtin_of(command);
  // Nothing of a line may run another program or write a file the line does not name.
  if ((!builtin || builtin->redirection == Redirection::Refused) && has_redirection(command)) {
    warn("redirection and pipes are not supported: " + std::string(command));
    return;
  }
  // The built-in gets the text directly behind its name, leading blanks included.
  if (builtin)
    (this->*builtin->run)(command.substr(builtin->name.size()));
  else
    run_program(command, called);
}

void BatchRunner::run_program(std::string_view command, bool called) {
  std::string_view name = first_word(command);
  std::string_view tail = command.substr(name.size());
  std::optional<FoundProgram> found = find_program(name, env_.get("PATH").value_or(""), drives_);
  if (!found) {
    say("Bad command or file name");
    return;
  }
  if (found->off_drives) {
    say("Access denied - " + pc::printable(name) + " leads out of the DOS drives");
    return;
  }
  if (found->kind == ProgramKind::Host) {
    run_host(found->host_path, name, tail);
    return;
  }
  // The name as typed becomes %0, so "foo a b" gives foo, a and b as %0 to %2.
  std::vector<std::string> arguments{std::string(name)};
  for (std::string& word : batch_words(tail)) arguments.push_back(std::move(word));
  start_batch(found->host_path, std::move(arguments), called);
}

// Without CALL the new batch file replaces the running one, as in DOS; with CALL it runs
// and the caller goes on behind the CALL.
void BatchRunner::start_batch(const std::string& file, std::vector<std::string> arguments,
                              bool called) {
  std::string text, error;
  // Read before any frame is dropped, so an unreadable file leaves the running batch to go on with
  // its next line.
  if (!pc::read_host_file(file, text, error)) {
    say("Batch file missing");
    return;
  }
  // Only CALL makes the stack deeper; a plain start swaps one frame for another and may chain
  // without limit.
  if (called && frames_.size() >= CALL_DEPTH_MAX) {
    warn("CALL is nested more than " + std::to_string(CALL_DEPTH_MAX) +
         " deep; the batch run ends");
    frames_.clear();
    return;
  }
  if (!called && !frames_.empty()) frames_.pop_back();
  frames_.push_back(Frame{split_batch_lines(text), 0, std::move(arguments)});
}

void BatchRunner::run_host(const std::string& program, std::string_view name,
                           std::string_view tail) {
  // A signal may have come since the check between lines; no program is started then, and the next
  // check ends the batch.
  if (ending_signal() != 0) return;
  std::optional<std::string> directory = drives_.current_host_directory();
  if (!directory) {
    warn("the current directory " + prompt().substr(0, prompt().size() - 1) +
         " cannot be reached; " + std::string(name) + " is not run");
    return;
  }
  std::string error;
  std::vector<std::pair<std::string, std::string>> extra{{"PWD", *directory}};
  if (!session_file_.empty()) {
    extra.emplace_back(pc::SESSION_VARIABLE, session_file_);
    if (!pc::save_dos_session(session_file_, drives_, error))
      warn(std::string(pc::SESSION_VARIABLE) + ": " + error);
  }
  // Flushed so that the runner's buffered lines appear ahead of what the program writes.
  std::fflush(out_);
  std::fflush(err_);
  HostRun run =
      run_host_program(program, split_arguments(tail), *directory, env_.for_host_program(extra));
  // A program that did not start leaves the errorlevel as it was, and the session is not loaded
  // back.
  if (!run.started) {
    warn("cannot run " + program + ": " + run.error);
    return;
  }
  errorlevel_ = static_cast<uint8_t>(run.exit_code);
  // Set only when SIGINT killed the program; one that catches Ctrl-C and exits by itself leads to
  // no question here.
  if (run.signal == SIGINT) {
    take_interrupt();  // the same Ctrl-C, if the runner saw it too: asked once
    interrupted();
  } else if (run.signal != 0) {
    // Null for a number without a known abbreviation, hence the test below; 11 gives "signal 11
    // (SIGSEGV)" and an end code of 139.
    const char* abbreviation = sigabbrev_np(run.signal);
    warn(std::string(name) + " was ended by signal " + std::to_string(run.signal) +
         (abbreviation ? std::string(" (SIG") + abbreviation + ")" : std::string()) +
         "; the batch ends");
    end_all(128 + run.signal);
  }
  // Also reached after a signal ended the program, so its directories are taken over even when the
  // batch stops.
  if (session_file_.empty()) return;
  // DOS keeps the drive and directory a program leaves behind.
  std::vector<std::string> notes;
  if (!pc::load_dos_session(session_file_, drives_, notes, error))
    warn(std::string(pc::SESSION_VARIABLE) + ": " + error + "; the directories stay as they were");
  for (const std::string& note : notes) warn(note);
}

}  // namespace runner
