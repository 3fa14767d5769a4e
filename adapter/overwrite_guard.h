#pragma once
// The picture of a render is never written over a file the render reads: the scene, its INI
// (the scene's base name with .INI in any case, beside it) and the files it includes or
// reads (scene_files), in its directory or outside it. Such a name is refused before POV-Ray
// starts. A file counts as the same when it is one file (device and inode, so links of either kind
// count) or when DOS would take the two names for one (the same directory, the name in another
// case).
#include <string>
#include <vector>

namespace adapter {

struct ReadFile {
  std::string path;
  std::string role;  // "the scene", "the scene's INI", "" for a file the scene reads
};

// What a render of `scene` (a host path) reads, the scene first.
std::vector<ReadFile> files_the_render_reads(const std::string& scene);

// Empty when writing `output` leaves every one of `read` alone; else the one line of refusal,
// its cause first.
std::string overwrite_refusal(const std::string& output, const std::vector<ReadFile>& read);

}  // namespace adapter
