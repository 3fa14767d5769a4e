#pragma once
// Whether a render can be spread over several hosts, and the switches each strip is
// rendered with. Strips are always uncompressed TGA, without display, pause, continuation
// or progress lines; the adapter writes the one output file the option file names.
#include <string>
#include <vector>

#include "adapter/option_translation.h"

namespace adapter {

enum class PictureFormat { tga, ppm };

struct SpreadPlan {
  // Not empty: why this render is not spread (one line); it is rendered here as before.
  std::string refusal;
  bool silent = false;  // a refusal not worth a line: no file is written, nothing to spread
  std::vector<std::string> strip_arguments;  // every strip's, less +o, +sr and +er
  std::vector<std::string> notes;            // lines for the user about what was changed
  std::string scene;
  std::string output_name;  // the file the adapter writes
  PictureFormat format = PictureFormat::tga;
  int width = 0;
  int height = 0;
};

// False for a name that GNU parallel would not pass as it is: one with a brace (its
// replacement strings, {} or {#}) or a line break (its job table is one job a line).
bool passes_through_parallel(const std::string& name);

// `directory` is the working directory, where the scene is. Strips read only what is sent
// to their job directory, which they work in, and POV-Ray's own library: no library path of
// this machine (+L), which a host would read as its own.
SpreadPlan plan_spread(const Translation& translation, const std::string& directory);

// Strips read the scene as `plain`, a copy in their job directory.
void rename_scene(SpreadPlan& plan, const std::string& plain);

}  // namespace adapter
