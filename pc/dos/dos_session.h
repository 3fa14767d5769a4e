#pragma once
// The DOS session: DOS keeps the current drive and each drive's current directory after
// a program ends, Linux does not hand a child's working directory back. So the batch
// runner names a state file in LMD_SESSION (SESSION_VARIABLE); a DOS program loads it at
// start and saves it at exit, and the runner starts a host program in the host directory
// of the DOS current directory.
//
// The file is text, one item a line, each line ended by "\n" (a "\r" before it is taken
// too):
//
//   LMD-SESSION 1
//   current=C
//   scripts=1
//   C=\SCENES\CHESS
//   D=\POV
//
// The first line is exactly the header. "current=X" names the current drive, once.
// "X=\DIR\SUB" gives drive X:'s current directory as an absolute DOS path without its
// drive, at most 64 characters after the backslash ("X=\" for the root); a drive without
// a line starts at its root. "scripts=N", at most once, counts the scripts of a list in
// LMD_INPUT that the programs of this session have played (none: 0).
//
// A line of a name it does not know (lower-case letters, digits and "-", longer than one
// letter), such as the render-* lines by which the POV-Ray adapter records for the shell
// how the last render ended, is kept as it stands, in its order, and written back after
// the script count:
//
//   render-end=failed
//
// The option file that the shell wrote for this round, and what the round asks of it, each
// at most once:
//
//   option-file=/home/me/.local/share/lumidesk/LMD.CFG
//   option-round=preview      render or preview
//
// The shell writes the line at every exit, the host path of the LMD.CFG it wrote or nothing
// after the "=" when it wrote none; the adapter renders only that file and then empties the
// line, so an option file of an earlier round is never rendered again. No line at all: no
// shell has run in this session. The round line stands only beside a file; the start batch
// runs the same command for a render and a preview, so the adapter learns which from it.
//
// Empty lines are passed over; anything else makes the whole file malformed, and a
// malformed file changes nothing.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos/dos_drives.h"

namespace pc {

// The environment variable by which the batch runner names the state file.
inline constexpr const char* SESSION_VARIABLE = "LMD_SESSION";
inline constexpr const char* SESSION_HEADER = "LMD-SESSION 1";

enum class OptionRound { render, preview };

struct DosSession {
  int current_drive = 2;
  std::array<std::optional<std::string>, DRIVE_COUNT> directories;  // "\DIR\SUB"
  uint32_t scripts_played = 0;
  std::optional<std::string> option_file;  // "": the last program wrote none
  std::optional<OptionRound> option_round;
  std::vector<std::string> other_lines;  // of names it does not know, without line ends
};

bool parse_dos_session(std::string_view text, DosSession& session, std::string& error);
std::string format_dos_session(const DosSession& session);

// The state of `drives` (every drive present), and the other way round. Applying makes
// the session's drive current if it is present (else fails and changes nothing); a
// directory that is gone leaves its drive at the root, with a note.
DosSession capture_dos_session(const DosDrives& drives);
bool apply_dos_session(const DosSession& session, DosDrives& drives,
                       std::vector<std::string>& notes, std::string& error);

// Reads and parses `file`.
bool read_dos_session(const std::string& file, DosSession& session, std::string& error);
// Reads and applies `file`; a missing, unreadable or malformed one changes nothing.
bool load_dos_session(const std::string& file, DosDrives& drives, std::vector<std::string>& notes,
                      std::string& error);
// Writes a temporary file beside `file` and renames it over `file`, so that a crash
// leaves the old session or the new one, never half of one.
bool write_dos_session(const std::string& file, const DosSession& session, std::string& error);
// Writes the state of `drives`, keeping the count of played scripts, the option file and
// the other lines that `file` holds.
bool save_dos_session(const std::string& file, const DosDrives& drives, std::string& error);
// The same at the exit of a DOS program, which says which option file it wrote for this
// round ("" none) and what the round asks of it (none with no file).
bool save_program_session(const std::string& file, const DosDrives& drives,
                          const std::string& option_file, std::optional<OptionRound> round,
                          std::string& error);

// What a DOS program finds at start: the drive and directory of `start_dir` (empty: the
// working directory), unless `session_file` is named; then the session's, where it can be
// read. Each line of `notes` is one for standard error.
void start_dos_drives(DosDrives& drives, const std::string& start_dir,
                      const std::string& session_file, std::vector<std::string>& notes);

}  // namespace pc
