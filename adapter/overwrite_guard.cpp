#include "adapter/overwrite_guard.h"

#include <filesystem>

#include "adapter/ascii_case.h"
#include "adapter/option_file.h"
#include "adapter/program_on_path.h"
#include "adapter/spread/scene_files.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

fs::path directory_of(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// One name for DOS: the same directory, the last part in any case.
bool one_dos_name(const fs::path& a, const fs::path& b) {
  std::error_code error;
  return same_in_any_case(a.filename().string(), b.filename().string()) &&
         fs::equivalent(directory_of(a), directory_of(b), error);
}

// Every entry beside `scene` named as its INI in any case (the scene's name up to its last
// dot, and .ini), as find_scene_ini looks for it: all of them when there are several.
void add_scene_ini(const std::string& scene, std::vector<ReadFile>& files) {
  const fs::path path(scene);
  for (const std::string& ini :
       find_option_files((path.parent_path() / (path.stem().string() + ".ini")).string()))
    files.push_back({ini, "the scene's INI"});
}

}  // namespace

std::vector<ReadFile> files_the_render_reads(const std::string& scene) {
  std::vector<ReadFile> files;
  if (scene.empty()) return files;
  files.push_back({scene, "the scene"});
  add_scene_ini(scene, files);
  const SceneFiles named = scene_files(scene);
  for (size_t i = 1; i < named.sent.size(); ++i) files.push_back({named.sent[i], ""});
  for (const std::string& name : named.outside) files.push_back({name, ""});
  return files;
}

std::string overwrite_refusal(const std::string& output, const std::vector<ReadFile>& read) {
  if (output.empty()) return {};
  for (const ReadFile& file : read) {
    if (!same_host_file(output, file.path) && !one_dos_name(output, file.path)) continue;
    const std::string what =
        file.role.empty() ? file.path + ", which the scene reads" : file.role + " " + file.path;
    return "the output would overwrite " + what + ": type another output name in LUMIDESK";
  }
  return {};
}

}  // namespace adapter
