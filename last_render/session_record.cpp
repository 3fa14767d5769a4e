/*
 * Carries the render record in and out of a DOS session file by way of the session's other lines.
 * Writing reads the whole session first and changes only those lines, so the rest goes back as it
 * was read.
 */
#include "last_render/session_record.h"

#include <vector>

#include "pc/dos/dos_session.h"

namespace last_render {

std::optional<RenderRecord> read_render_record(const std::string& session_file) {
  pc::DosSession session;
  std::optional<RenderRecord> record;
  std::string error;
  if (!pc::read_dos_session(session_file, session, error) ||
      !parse_render_record(session.other_lines, record, error))
    return std::nullopt;
  return record;
}

bool write_render_record(const std::string& session_file, const std::optional<RenderRecord>& record,
                         std::string& error) {
  pc::DosSession session;
  std::string ignored;
  if (!pc::read_dos_session(session_file, session, ignored)) return true;
  std::vector<std::string> lines = session.other_lines;
  put_render_record(lines, record);
  // Equal lines spare the write, for instance when there is no record to take out.
  if (lines == session.other_lines) return true;
  session.other_lines = std::move(lines);
  return pc::write_dos_session(session_file, session, error);
}

}  // namespace last_render
