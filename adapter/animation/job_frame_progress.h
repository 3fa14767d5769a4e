#pragma once
// Where a job of frames over the hosts is, from its POV-Ray's standard error as it has come
// back so far: the frame of its run last announced (frame_banner.h) and that frame's last
// progress line (status_line.h), when POV-Ray was asked for them (+v).
#include <optional>
#include <string_view>

#include "adapter/status_line.h"

namespace adapter {

struct JobFrameProgress {
  long frame = 0;  // of the job's run, from 1; 0 before any
  std::optional<StatusLine> status;
};

JobFrameProgress job_frame_progress(std::string_view errors);

}  // namespace adapter
