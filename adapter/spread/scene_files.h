#pragma once
// The files a scene needs besides POV-Ray's own, to be sent to each host of a spread
// render: the scene, and every file it or a file it includes names in a string ("x.inc",
// an image map, a font) that exists in the working directory or below it. Names that do
// not (POV-Ray's standard includes) are found by POV-Ray on each host.
#include <string>
#include <vector>

namespace adapter {

// The scene and its files, as paths relative to the working directory, the scene first.
std::vector<std::string> scene_files(const std::string& scene);

}  // namespace adapter
