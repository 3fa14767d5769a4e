/*
 * Reads the text from its start on each call and keeps nothing between calls, so a last line still
 * without its end is parsed as it stands.
 */
#include "adapter/animation/job_frame_progress.h"

#include "adapter/frame_banner.h"

namespace adapter {

JobFrameProgress job_frame_progress(std::string_view errors) {
  JobFrameProgress progress;
  while (!errors.empty()) {
    const size_t end = errors.find_first_of("\r\n");
    const std::string_view line = errors.substr(0, end);
    errors = end == std::string_view::npos ? std::string_view{} : errors.substr(end + 1);
    if (std::optional<long> frame = parse_frame_banner(line)) {
      progress.frame = *frame;
      // A status line read before this banner belongs to the frame before it.
      progress.status.reset();
    } else if (std::optional<StatusLine> status = parse_status_line(line);
               status && progress.frame > 0) {
      progress.status = status;
    }
  }
  return progress;
}

}  // namespace adapter
