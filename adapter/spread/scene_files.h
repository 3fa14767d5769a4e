#pragma once
// The files a scene needs besides POV-Ray's own, to be sent to each host of a spread
// render: the scene, and every file it or a file it includes names in a string ("x.inc",
// an image map, a font) that exists in the working directory or below it. Names that exist
// nowhere here (POV-Ray's standard includes) are found by POV-Ray on each host. A name of a
// file here outside the directory (absolute, through "..", or a link that leads out) is
// never sent: a host would read its own file of that name, so such a scene is not spread.
#include <string>
#include <vector>

namespace adapter {

struct SceneFiles {
  std::vector<std::string> sent;     // relative to the working directory, the scene first
  std::vector<std::string> outside;  // names of files here outside it, as the scene gives them
};

SceneFiles scene_files(const std::string& scene);

}  // namespace adapter
