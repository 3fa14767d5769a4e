#pragma once
// The frames an INI's animation asks for, and the names the adapter gives them. POV-Ray 3.7
// renders frames Initial_Frame to Final_Frame (1 to none by default) in steps of Frame_Step,
// or the subset Subset_Start_Frame to Subset_End_Frame of them, stepping from the subset's
// start. A frame's picture is the output name with the frame number before the extension, in
// as many digits as Final_Frame has: CHESS.TGA gives CHESS01.TGA for frame 1 of 24. 3.7 also
// renders a subset past Final_Frame, where its names lose letters of the output name to the
// digits; the adapter renders no frame past Final_Frame.
#include <string>
#include <vector>

#include "adapter/option_translation.h"
#include "adapter/scene_ini.h"

namespace adapter {

struct FramePlan {
  std::vector<long> frames;  // in the order rendered; empty: no animation asked for
  int digits = 1;            // of a frame's number in its name
};

FramePlan plan_frames(const IniAnimation& animation);

// `output` with `frame` before its extension (after its last dot; at the end without one).
std::string frame_name(const std::string& output, long frame, int digits);

// Without the session's word on the round, the shell's preview preset (no antialiasing,
// quality 2, no file, the picture shown) tells a preview: a quick look at the first frame,
// not the whole film.
bool is_preview(const std::vector<std::string>& options);

}  // namespace adapter
