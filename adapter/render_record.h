#pragma once
// How a run of the adapter ended, kept for the shell's next start: in the DOS session of
// the batch runner (LMD_SESSION, last_render/session_record.h), when there is one, and
// nowhere else. The shell then says
// that the last render failed, and why.
#include <string>
#include <string_view>
#include <vector>

#include "last_render/render_record.h"

namespace adapter {

// Finds POV-Ray's first error line in its standard error, fed as it comes: the first
// "... Error: ..." line that is not a "Possible ... Error", such as "File 'x.pov' line 3:
// Parse Error: Cannot open include file x.inc." (a file named with its directories is
// named by its own name only); failing that the first line that tells of a fatal error or
// a failure. Holds at most a bounded part of each line.
class ErrorLineFinder {
 public:
  void feed(std::string_view bytes);
  // What was found, the last unended line taken too; empty if nothing was.
  std::string first_error() const;

 private:
  void take_line();

  std::string line_;
  std::string error_;     // a line with "Error:"
  std::string fallback_;  // a fatal error or a failure
};

// What this run said and did, noted as it goes.
struct RunNotes {
  std::string scene;         // what the options name with +i (the last one)
  std::string adapter_line;  // the adapter's own last line, since POV-Ray ended if it ran
  bool povray_ran = false;
  std::string povray_error;  // POV-Ray's first error line
  long failed_frame = 0;     // the animation's frame that was rendering when it failed
  bool frame_failed = false;
};

RunNotes& run_notes();
void note_render_scene(const std::vector<std::string>& options);
void note_adapter_line(const std::string& line);
void note_povray_ended(const std::string& error_line);
void note_failed_frame(long frame);

// The record for a run that ends with `code`: ok for 0, interrupted after a Ctrl-C,
// otherwise failed, with POV-Ray's error line, or the adapter's own last line, or what
// ended POV-Ray (`signal`, one the adapter passed on, or 128 + N) as the reason, after
// "frame 7: " when a frame of an animation failed.
last_render::RenderRecord render_record(const RunNotes& notes, int code, bool interrupted,
                                        int signal);

// Writes the record for `code` into the session file that LMD_SESSION names, keeping all
// else it holds; a missing or unreadable session is left alone and none is made.
void record_render_end(int code);

}  // namespace adapter
