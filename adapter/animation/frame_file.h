#pragma once
// Whether a frame's picture is whole: POV-Ray 3.7's TGA (+ft) ends with the TGA footer, which
// it writes last, and holds the header's pixels; its PPM (+fp) is its header and exactly the
// pixels it gives. A frame cut short by Ctrl-C, a kill or a lost host is never taken as done.
#include <string>
#include <string_view>

namespace adapter {

enum class FrameFormat { tga, ppm };

bool whole_frame(std::string_view bytes, FrameFormat format, int width, int height);

// The length of the whole frame `bytes` begin with, 0 when they begin with none: POV-Ray
// writes the frames of a run one after another to its standard output.
size_t whole_frame_length(std::string_view bytes, FrameFormat format, int width, int height);

// The same for the file at `path`; false when it is missing or not a regular file.
bool whole_frame_file(const std::string& path, FrameFormat format, int width, int height);

}  // namespace adapter
