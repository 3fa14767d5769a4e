#pragma once
// Turns POV-Ray's standard error into what the user sees. On a terminal the progress
// lines become one line that is redrawn in place (phase, bar, percentage, pixels, time
// left) and every other line passes unchanged above it, so nothing POV-Ray says is lost.
// Anywhere else (a log, a pipe) every byte passes unchanged and no bar is added. On both,
// POV-Ray's notice of a missing user configuration file is left out (see ConfigNotice).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "adapter/config_notice.h"
#include "adapter/frame_banner.h"
#include "adapter/povray_end.h"
#include "adapter/povray_times.h"
#include "adapter/render_record.h"
#include "adapter/status_line.h"

namespace adapter {

enum class StatusOutput { passthrough, terminal };

// Where an animation is: its bar begins with "frame 3 of 24" and gives the time left for the
// whole animation in place of the frame's.
struct FrameProgress {
  long frame = 0;  // 1-based, of `frames`
  long frames = 0;
  int64_t left_ms = -1;  // -1: not known yet
  bool operator==(const FrameProgress&) const = default;
};

// The bar of an animation's frame: "frame 3 of 24", the phase and bar of `status` when known
// (blank when not), and the time left for the whole animation.
std::string frame_bar(const FrameProgress& progress, const std::optional<StatusLine>& status);

class StatusFilter {
 public:
  // Bytes of one line held at most before they pass as they come.
  static constexpr size_t MOST_HELD = 4096;

  explicit StatusFilter(StatusOutput output, int width = 80) : output_(output), width_(width) {}

  // Bytes as they came from POV-Ray, at `now_ms` (any monotonic clock); returns what to
  // write. A line split across reads is held until its end arrives.
  std::string feed(std::string_view bytes, int64_t now_ms);
  // POV-Ray has ended: what is left of a last unended line, and the bar taken away.
  std::string finish();

  // The line the bar shows now ("" before any progress).
  std::string bar() const;

  // POV-Ray's first error line among what was fed (render_record.h), for the record of
  // how the render ended.
  std::string first_error() const { return errors_.first_error(); }

  // What the statistics among what was fed say the renders cost (povray_times.h).
  const PovrayTimes& times() const { return times_.times(); }

  // How POV-Ray's run ended, as what was fed tells (povray_end.h).
  PovrayEnd ending() const { return ending_.end(); }

  // The frame of its run that POV-Ray last announced since start_run (frame_banner.h), 0
  // for none.
  long run_frame() const { return run_frames_.frame(); }
  void start_run() { run_frames_.restart(); }

  // From now on the bar shows `text`, a progress of the caller's own (the strips of a
  // spread render) in place of POV-Ray's; returns what to write. Nothing on a log.
  std::string show(std::string_view text);

  // From now on the bar shows POV-Ray's progress as that of `progress`'s frame; returns what
  // to write. Nothing on a log.
  std::string show_frames(const FrameProgress& progress);

  // The percentage of the phase POV-Ray is in, -1 when not known.
  int percent() const { return status_ ? status_->percent : -1; }
  bool rendering() const { return status_ && status_->phase == Phase::rendering; }

 private:
  std::string filter(std::string_view bytes, int64_t now_ms);
  void take_line(std::string_view line, char end, int64_t now_ms, std::string& out);
  void clear_bar(std::string& out);
  void draw_bar(std::string& out);

  StatusOutput output_;
  int width_;
  ConfigNotice notice_;
  std::string pending_;
  std::optional<StatusLine> status_;
  int64_t rendering_since_ms_ = -1;
  int64_t rendering_from_pixels_ = 0;
  int64_t now_ms_ = 0;
  bool bar_shown_ = false;
  bool passing_ = false;  // in a line too long to hold, passed as it comes
  char last_end_ = 0;
  std::optional<std::string> shown_;
  std::optional<FrameProgress> frames_;
  ErrorLineFinder errors_;
  PovrayTimesFinder times_;
  PovrayEndFinder ending_;
  RunFrameFinder run_frames_;
};

}  // namespace adapter
