#pragma once
// An animation rendered on this machine. POV-Ray renders runs of frames (+sf, +ef) into a
// private directory; each frame, once whole (frame_file.h), is written beside the scene under
// its name (frame_plan.h) whole or not at all, while the next one renders. Frames rendered
// before with the same settings (frame_record.h) and still whole are not rendered again;
// other settings replace every frame. The picture window's pause (+d +p) is kept for the last
// frame only, so that the user is asked for a key once, after it. Once every frame is whole,
// they are joined into a film (film.h). A preview renders the first
// frame only, and one frame alone is written under the output name itself.
#include <string>
#include <vector>

#include "adapter/animation/film.h"
#include "adapter/animation/frame_plan.h"
#include "adapter/option_translation.h"
#include "adapter/status_filter.h"

namespace adapter {

struct AnimationRequest {
  std::string povray;
  Translation translation;  // the INI's options among its arguments
  FramePlan plan;
  std::string fingerprint;  // of the settings (render_fingerprint.h)
  bool preview = false;
  StatusOutput output = StatusOutput::passthrough;
  FilmRequest film;       // ffmpeg and its variables; the frames are filled in here
  std::string host_list;  // LMD_RENDER_HOSTS: the frames are spread (frames_spread.h)
  std::string parallel;   // GNU parallel, a path; empty when it is not installed
};

// POV-Ray's exit code of the run that failed or was stopped, 0 when every frame is whole
// under its name, 1 (said in one line) when a frame could not be written.
int render_animation_here(const AnimationRequest& request);

}  // namespace adapter
