#pragma once
// The render record (render_record.h) in the DOS session file that LMD_SESSION names: read
// by the shell at its start, written by the POV-Ray adapter at its end, taken out by the
// shell once it has told of it. All else the session holds stays as it is.
#include <optional>
#include <string>

#include "last_render/render_record.h"

namespace last_render {

// The record in `session_file`; none for a missing, unreadable or malformed session, or
// one without a record.
std::optional<RenderRecord> read_render_record(const std::string& session_file);

// Puts `record` (none: takes the record out) into `session_file`. A missing, unreadable or
// malformed session is left alone and none is made: true. False, with `error` in one line,
// when the session cannot be written.
bool write_render_record(const std::string& session_file, const std::optional<RenderRecord>& record,
                         std::string& error);

}  // namespace last_render
