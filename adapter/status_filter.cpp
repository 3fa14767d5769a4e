#include "adapter/status_filter.h"

#include <algorithm>
#include <cstdio>

namespace adapter {

namespace {

// Back to the start of the line and clear it.
constexpr std::string_view CLEAR_LINE = "\r\x1b[K";

std::string time_left(int64_t ms) {
  int64_t seconds = (ms + 999) / 1000;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld left",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld left", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

// The bar in its brackets for `percent`, the percentage after it; blank cells when not known.
std::string progress_cells(int percent) {
  percent = std::clamp(percent, -1, 100);
  constexpr int BAR_CELLS = 30;
  if (percent < 0) return "[" + std::string(BAR_CELLS, ' ') + "]";
  const int filled = percent * BAR_CELLS / 100;
  std::string text = "[";
  text.append(static_cast<size_t>(filled), '#');
  text.append(static_cast<size_t>(BAR_CELLS - filled), '-');
  char number[16];
  std::snprintf(number, sizeof number, "] %3d%%", percent);
  return text + number;
}

}  // namespace

std::string StatusFilter::feed(std::string_view bytes, int64_t now_ms) {
  errors_.feed(bytes);
  times_.feed(bytes);
  ending_.feed(bytes);
  run_frames_.feed(bytes);
  return filter(notice_.feed(bytes), now_ms);
}

std::string StatusFilter::filter(std::string_view bytes, int64_t now_ms) {
  if (output_ == StatusOutput::passthrough) return std::string(bytes);
  now_ms_ = now_ms;
  std::string out;
  for (char c : bytes) {
    if (passing_) {
      if (c != '\r' && c != '\n') {
        out += c;
        continue;
      }
      passing_ = false;
      last_end_ = c;
      out += '\n';
      if (status_ || shown_) draw_bar(out);
    } else if (c == '\r' || c == '\n') {
      take_line(pending_, c, now_ms, out);
      pending_.clear();
    } else if (pending_.size() < MOST_HELD) {
      pending_ += c;
    } else {
      // Far longer than any progress line: shown as it comes, not held to its end.
      clear_bar(out);
      out += pending_;
      out += c;
      pending_.clear();
      passing_ = true;
    }
  }
  return out;
}

std::string StatusFilter::finish() {
  std::string out = filter(notice_.finish(), now_ms_);
  if (output_ == StatusOutput::passthrough) return out;
  if (passing_) {
    out += '\n';
    passing_ = false;
  }
  if (!pending_.empty()) {
    clear_bar(out);
    out += pending_;
    out += '\n';
    pending_.clear();
  }
  clear_bar(out);
  return out;
}

void StatusFilter::take_line(std::string_view line, char end, int64_t now_ms, std::string& out) {
  // A CR LF pair ends one line, not an empty second one.
  if (line.empty() && end == '\n' && last_end_ == '\r') {
    last_end_ = end;
    return;
  }
  last_end_ = end;
  // Progress lines end with a CR; a line ended by LF that reads like one (a #debug text, a
  // message wrapped onto " Parsing ...") is text to pass, but for POV-Ray's phase banners.
  const bool may_be_progress = end == '\r' || line.substr(0, 6) == "==== [";
  std::optional<StatusLine> status =
      may_be_progress ? parse_status_line(line) : std::optional<StatusLine>{};
  if (status) {
    if (status->phase == Phase::rendering && status->pixels_done >= 0 && rendering_since_ms_ < 0) {
      rendering_since_ms_ = now_ms;
      rendering_from_pixels_ = status->pixels_done;
    }
    status_ = status;
    draw_bar(out);
    return;
  }
  // POV-Ray ends its progress with a bare CR before the statistics.
  if (line.empty() && end == '\r') return;
  // A continued render counts only the pixels it rendered itself, so its last progress line
  // stops short of the whole: the statistics of a whole picture say it is done.
  if (status_ && status_->phase == Phase::rendering && whole_picture_statistics(line)) {
    status_->percent = 100;
    if (status_->pixels_total > 0) status_->pixels_done = status_->pixels_total;
  }
  clear_bar(out);
  out += line;
  out += '\n';
  if (status_ || shown_) draw_bar(out);
}

void StatusFilter::clear_bar(std::string& out) {
  if (!bar_shown_) return;
  out += CLEAR_LINE;
  bar_shown_ = false;
}

void StatusFilter::draw_bar(std::string& out) {
  out += CLEAR_LINE;
  out += bar();
  bar_shown_ = true;
}

std::string StatusFilter::show(std::string_view text) {
  std::string out;
  if (output_ == StatusOutput::passthrough || (shown_ && *shown_ == text)) return out;
  shown_ = std::string(text);
  if (!passing_) draw_bar(out);  // else at the end of the line, not inside it
  return out;
}

std::string StatusFilter::show_frames(const FrameProgress& progress) {
  std::string out;
  if (output_ == StatusOutput::passthrough || (frames_ && *frames_ == progress)) return out;
  frames_ = progress;
  if (!passing_ && (status_ || bar_shown_)) draw_bar(out);
  return out;
}

std::string frame_bar(const FrameProgress& progress, const std::optional<StatusLine>& status) {
  std::string text =
      "frame " + std::to_string(progress.frame) + " of " + std::to_string(progress.frames) + "  ";
  std::string phase = status ? phase_name(status->phase) : "";
  phase.resize(10, ' ');
  text += phase + progress_cells(status ? status->percent : -1);
  if (progress.left_ms >= 0) text += "  " + time_left(progress.left_ms);
  return text;
}

std::string StatusFilter::bar() const {
  if (shown_) {
    std::string text = *shown_;
    if (static_cast<int>(text.size()) > width_ - 1)
      text.resize(static_cast<size_t>(std::max(width_ - 1, 0)));
    return text;
  }
  if (!status_) return "";
  std::string text;
  if (frames_) {
    text = frame_bar(*frames_, status_);
  } else {
    std::string phase = phase_name(status_->phase);
    phase.resize(10, ' ');
    text = phase + progress_cells(status_->percent);
    if (status_->pixels_total > 0) {
      text += "  " + std::to_string(status_->pixels_done) + "/" +
              std::to_string(status_->pixels_total) + " px";
      const int64_t done = status_->pixels_done - rendering_from_pixels_;
      const int64_t elapsed = now_ms_ - rendering_since_ms_;
      if (done > 0 && elapsed > 0 && status_->pixels_done < status_->pixels_total)
        text += "  " + time_left(elapsed * (status_->pixels_total - status_->pixels_done) / done);
    }
  }
  if (static_cast<int>(text.size()) > width_ - 1)
    text.resize(static_cast<size_t>(std::max(width_ - 1, 0)));
  return text;
}

}  // namespace adapter
