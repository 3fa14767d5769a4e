#pragma once
// Radiosity shared by every strip of a spread render. A strip's own pretrace sees only its
// rows, so strips gather different samples near their edges and the picture shows bands.
// Instead one pass here over the whole picture saves its samples (+RFO), and every strip
// loads them (+RFI) and skips a pretrace of its own (-RVP).
#include <string>
#include <vector>

namespace adapter {

// What the pass writes, in the staging directory; every strip reads it from its own.
inline constexpr const char* RADIOSITY_FILE = "lmd-radiosity.rad";

// Whether a file of the scene that POV-Ray parses (the scene, *.inc, *.pov) names radiosity.
// `files`: as scene_files gives them, relative to the working directory.
bool scene_uses_radiosity(const std::vector<std::string>& files);

// The pass's switches beyond the strips' own: the whole picture, its samples saved.
std::vector<std::string> radiosity_pass_arguments(const std::vector<std::string>& strip_arguments);

// What every strip adds to load the pass's samples from its working directory.
std::vector<std::string> radiosity_strip_arguments();

}  // namespace adapter
