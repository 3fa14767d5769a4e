#pragma once
// The option file LMD.CFG: one line of POV-Ray options without a line end, written in
// the current directory for the start batch to pass to the raytracer.
#include <cstddef>

#include "shell/app/render_settings.h"

namespace lmd {

inline constexpr const char* OPTION_FILE_NAME = "LMD.CFG";
// Room for the longest line the settings' buffers can give.
inline constexpr size_t OPTION_LINE_SIZE = 256;

// The line for `settings`, every piece as it is; returns its length.
size_t compose_option_line(const RenderSettings& settings, char (&line)[OPTION_LINE_SIZE]);

// Makes the line of render_settings the whole of LMD.CFG at once (write_whole_file): a
// failure leaves an old LMD.CFG whole, a link by that name is replaced, not followed, and a
// read-only LMD.CFG is kept. Returns 0 when the whole line reached the file, else the errno
// of the step that failed. `preview` tells the batch session whether the file is for a
// preview or a render (the start batch runs the same command for both).
int write_option_file(bool preview);

}  // namespace lmd
