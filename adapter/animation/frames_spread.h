#pragma once
// An animation spread by frames over the hosts of LMD_RENDER_HOSTS. GNU parallel gives each
// job slot a run of consecutive frames (+sf, +ef), rendered as one POV-Ray run that writes its
// frames one after another to the job's standard output; the scene and its files go to each
// host once (remote_staging.h), as for a spread picture. Each frame that came back whole is
// written beside the scene at once; the frames of a host that failed, went silent or sent a
// frame short go to the hosts left in the next round, one run a slot again. A render of a few
// cheap frames is not spread: with the costs of an earlier render of the scene (a frame here),
// when the spread is not estimated at least 10% faster; without them, when no slot would get
// two frames. LMD_SPREAD=always and never decide as for pictures.
#include <string>
#include <vector>

#include "adapter/animation/frame_file.h"
#include "adapter/status_filter.h"

namespace adapter {

struct SpreadFrame {
  long number = 0;
  size_t position = 0;  // 1-based, in the animation's plan: frames given may have gaps
  std::string name;     // beside the scene
};

struct FramesSpreadRequest {
  std::string host_list;  // LMD_RENDER_HOSTS
  std::string povray;     // the POV-Ray found here
  std::string parallel;   // GNU parallel, a path; empty when it is not installed
  // POV-Ray's words for the animation, the INI's among them, less the output name.
  std::vector<std::string> arguments;
  FrameFormat format = FrameFormat::tga;
  int width = 0;
  int height = 0;
  StatusOutput output = StatusOutput::passthrough;
  long plan_frames = 0;  // in the whole animation, for the progress line
};

// Renders `frames` spread and returns true with the exit code in `code`: 0 when every frame
// was written, 2 after Ctrl-C, 1 for a bad host list. False, said in one line, when the render
// is not spread or some frames no host could render: the caller renders here every frame
// still missing (`written` tells which were written).
bool spread_frames(const FramesSpreadRequest& request, const std::vector<SpreadFrame>& frames,
                   std::vector<bool>& written, int& code);

}  // namespace adapter
