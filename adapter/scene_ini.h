#pragma once
// The scene's own INI file: CHESS.INI (any case) beside CHESS.POV, read as POV-Ray 3.7 reads
// an INI named without a section. It carries what the shell has no buttons for (an
// animation's frames and clock, Declare, Library_Path). Lines are `Key=Value` (keys in any
// case, blanks around the `=`, a `;` comment after the value), one or more switches (`+kff24`),
// `;` or `#` comment lines and blank lines; from the first `[section]` line on, 3.7 reads
// nothing more of a file named without a section, and neither does the adapter.
// What the shell sets in LMD.CFG (size, quality, antialiasing, output, display, pause,
// verbose, continue, the scene itself) stays as the shell set it: the INI's key is left out
// with one line. The shell-out keys are never passed on, so that nothing of a downloaded
// INI runs commands, nor is Include_Ini, whose file would pass unchecked; one line each.
// Everything else POV-Ray knows goes to it as written, each line one argument.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace adapter {

// A file larger than this is no INI of a scene.
inline constexpr size_t SCENE_INI_MOST_BYTES = 64 * 1024;

// The frame numbers the INI gives (keys or switches); unset ones are POV-Ray's defaults.
struct IniAnimation {
  std::optional<long> initial_frame;
  std::optional<long> final_frame;
  std::optional<long> subset_start;
  std::optional<long> subset_end;
  std::optional<long> frame_step;
  bool operator==(const IniAnimation&) const = default;
};

struct SceneIni {
  std::string name;                  // the file read; empty when the scene has none
  std::string text;                  // its bytes, for telling whether it changed
  std::vector<std::string> options;  // for POV-Ray, one Key=Value or switch each
  std::vector<std::string> notes;    // one line for each key left out
  std::string refusal;               // not empty: nothing renders; the reason, one line
  IniAnimation animation;
};

// The INI beside `scene` (a host path): its path, or empty when there is none. Several in
// different cases are refused in `error`, since which one the user edits cannot be told.
std::string find_scene_ini(const std::string& scene, std::string& error);

// Reads the INI at `path`: a file that is not regular (a FIFO is never waited on), larger
// than SCENE_INI_MOST_BYTES or holding a NUL byte is refused, as is a line 3.7 cannot parse.
SceneIni read_scene_ini(const std::string& path);

// The same for the text of a file named `name` (in the lines said).
SceneIni parse_scene_ini(std::string_view text, const std::string& name);

}  // namespace adapter
