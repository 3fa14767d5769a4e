#pragma once
// The DOS-era POV-Ray switches of an option file in the form POV-Ray 3.7 takes them.
//
// 3.7 rejects +bN (the output buffer, gone since 3.6; a lone +b now means bounding) and
// the dump and raw formats +fd and +fr; it appends its own extension (.tga, .ppm, .png)
// to an output name that does not end in it; and with +d +p but no display it draws a
// text preview and waits for a key for ever. An output name that is a pattern (*.TGA, as
// the shell writes it for a typed scene) becomes the scene's name with the pattern's
// extension, as the shell names the picture of a scene picked in its list. Everything else
// passes through unchanged.
#include <string>
#include <string_view>
#include <vector>

#include "adapter/povray_switch.h"

namespace adapter {

struct HostConditions {
  bool has_display = false;  // an X display is named (DISPLAY)
  // Whether a host file has this name (a scene literally named a?b.POV is no pattern);
  // null: none has.
  bool (*names_a_file)(std::string_view name) = nullptr;
};

struct Translation {
  std::vector<PovraySwitch> switches;  // for POV-Ray 3.7, each word parsed once
  std::vector<std::string> notes;      // lines for the user about what was changed
  std::string refusal;  // not empty: POV-Ray cannot render this; the reason, one line
  // The output file as the option file names it, and the name 3.7 writes it under (the
  // same, or with 3.7's extension appended). Both empty when no output file is written.
  std::string output_name;
  std::string povray_output_name;
  std::string output_extension;  // 3.7's for the output type (".tga")
  std::string state_name;        // where 3.7 keeps the render state that +c continues

  // The words POV-Ray is given.
  std::vector<std::string> arguments() const { return switch_words(switches); }
};

// The words of an option file: switches are separated by blanks, tabs and line ends.
std::vector<std::string> split_options(std::string_view text);

Translation translate_options(const std::vector<std::string>& options, const HostConditions& host);

}  // namespace adapter
