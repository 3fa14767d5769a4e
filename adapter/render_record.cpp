/*
 * Gathers what happened in a run and turns it into one record of how it ended. ErrorLineFinder
 * picks a line out of POV-Ray's standard error, the note functions store such facts in one
 * RunNotes shared by the program, and record_render_end combines them with the exit code at the
 * end. Order matters: note_povray_ended clears the adapter's line, so a line that is to explain a
 * failure has to be noted after it.
 */
#include "adapter/render_record.h"

#include <cctype>
#include <cstdlib>

#include "adapter/adapter_messages.h"
#include "adapter/child_run.h"
#include "adapter/output_lines.h"
#include "adapter/povray_switch.h"
#include "last_render/session_record.h"
#include "pc/dos/dos_session.h"
#include "pc/files/environment.h"

namespace adapter {

namespace {

// Of a line, this much is kept: more than any record holds.
constexpr size_t LINE_KEPT = 1024;

bool holds(std::string_view line, std::string_view part) {
  return line.find(part) != std::string_view::npos;
}

std::string trimmed(std::string_view line) {
  size_t begin = 0, end = line.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(line[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(line[end - 1]))) --end;
  return std::string(line.substr(begin, end - begin));
}

// "File '/a/b/x.inc' line 3: ..." as "File 'x.inc' line 3: ...": the shell's notice has
// room for one short line, and the directory is the scene's or POV-Ray's own.
std::string without_directories(const std::string& line) {
  constexpr std::string_view FILE_PREFIX = "File '";
  if (line.compare(0, FILE_PREFIX.size(), FILE_PREFIX) != 0) return line;
  size_t end = line.find("' line ", FILE_PREFIX.size());
  if (end == std::string::npos) return line;
  // The search runs backwards from the closing quote, so a slash later in the message is not taken
  // for part of the path.
  size_t slash = line.rfind('/', end);
  if (slash == std::string::npos || slash < FILE_PREFIX.size()) return line;
  return std::string(FILE_PREFIX) + line.substr(slash + 1);
}

}  // namespace

void ErrorLineFinder::feed(std::string_view bytes) {
  split_output_lines(bytes, line_, LINE_KEPT, [this] { take_line(); });
}

void ErrorLineFinder::take_line() {
  const std::string line = trimmed(line_);
  // Cleared before the early returns, so that the next line starts empty whatever becomes of this
  // one.
  line_.clear();
  if (line.empty() || !error_.empty()) return;
  if (holds(line, "Error:") && !holds(line, "Possible ")) {
    error_ = without_directories(line);
    return;
  }
  const bool fatal = holds(line, "Fatal error") || holds(line, "Failed to") ||
                     line.compare(0, 6, "Error ") == 0 || line == "Render failed";
  // Only a stopgap: a later line with "Error:" still fills error_, which first_error prefers.
  if (fatal && fallback_.empty()) fallback_ = line;
}

std::string ErrorLineFinder::first_error() const {
  // Works on a copy, so asking in the middle of a line changes nothing: the line's rest can still
  // be fed and the whole is then judged anew.
  ErrorLineFinder ended = *this;
  ended.take_line();
  return ended.error_.empty() ? ended.fallback_ : ended.error_;
}

RunNotes& run_notes() {
  static RunNotes notes;
  return notes;
}

void note_render_scene(const std::vector<std::string>& options) {
  const std::string scene = scene_argument(options);
  // Options without a scene leave the one noted before.
  if (!scene.empty()) run_notes().scene = scene;
}

void note_adapter_line(const std::string& line) { run_notes().adapter_line = line; }

void note_povray_ended(const std::string& error_line) {
  run_notes().povray_ran = true;
  run_notes().povray_error = error_line;
  // What the adapter said before were notes on the render; a line after it is a reason.
  run_notes().adapter_line.clear();
}

void note_failed_frame(long frame) {
  run_notes().failed_frame = frame;
  run_notes().frame_failed = true;
}

last_render::RenderRecord render_record(const RunNotes& notes, int code, bool interrupted,
                                        int signal) {
  last_render::RenderRecord record;
  // The field is unsigned, so a negative code is stored as 0; the tests below use `code` itself,
  // and such a run still counts as failed.
  record.code = static_cast<uint32_t>(code < 0 ? 0 : code);
  record.scene = notes.scene;
  if (code == 0) return record;
  // Tested before the reasons, so that an interrupted run carries none, even if an error line was
  // found.
  if (interrupted) {
    record.end = last_render::RenderEnd::interrupted;
    return record;
  }
  record.end = last_render::RenderEnd::failed;
  // The most telling source comes first: POV-Ray's words, the adapter's words, then what the code
  // implies. With no lines noted, code 139 after POV-Ray ran gives "ended by signal 11" (139 -
  // 128), and 127 is the shell's code for a command not found.
  if (!notes.povray_error.empty())
    record.reason = notes.povray_error;
  else if (!notes.adapter_line.empty())
    record.reason = notes.adapter_line;
  else if (signal != 0 || (notes.povray_ran && code > 128))
    record.reason = "POV-Ray was ended by signal " + std::to_string(signal ? signal : code - 128);
  else if (notes.povray_ran && code == 127)
    record.reason = "POV-Ray could not be started";
  else if (notes.povray_ran)
    record.reason = "POV-Ray ended with exit code " + std::to_string(code);
  else
    record.reason = "the POV-Ray adapter ended with exit code " + std::to_string(code);
  if (notes.frame_failed)
    record.reason = "frame " + std::to_string(notes.failed_frame) + ": " + record.reason;
  return record;
}

void record_render_end(int code) {
  // Read first, as without a session there is nowhere to write. A failed write is only reported;
  // it does not change how the run ends.
  const std::string file = pc::environment_value(pc::SESSION_VARIABLE);
  if (file.empty()) return;
  std::string error;
  if (!last_render::write_render_record(
          file, render_record(run_notes(), code, interrupted(), stopping_signal()), error))
    say(std::string(pc::SESSION_VARIABLE) + ": " + error);
}

}  // namespace adapter
