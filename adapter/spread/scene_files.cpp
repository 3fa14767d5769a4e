#include "adapter/spread/scene_files.h"

#include <algorithm>
#include <filesystem>

#include "pc/files/host_file.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// Files read for further names: scenes, includes and macro files, of a sane size.
constexpr std::uintmax_t MOST_SCANNED_BYTES = 16 * 1024 * 1024;

bool scanned(const fs::path& path) {
  std::string extension = path.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension == ".pov" || extension == ".inc" || extension == ".mcr";
}

enum class Place { none, inside, outside };

// Where the file `name` is: in the working directory or below it, or outside it by its own
// words or through a symbolic link on the way (rsync would send what such a link leads to);
// none when it is no file here.
Place place_of(const std::string& name, const fs::path& here) {
  std::error_code error;
  if (name.empty() || !fs::is_regular_file(name, error)) return Place::none;
  if (name[0] == '/') return Place::outside;
  for (const fs::path& part : fs::path(name))
    if (part == "..") return Place::outside;
  const fs::path real = fs::canonical(name, error);
  if (error || here.empty()) return Place::outside;
  const fs::path inside = real.lexically_relative(here);
  return !inside.empty() && *inside.begin() != ".." ? Place::inside : Place::outside;
}

std::vector<std::string> quoted_strings(const std::string& path) {
  std::vector<std::string> strings;
  std::error_code error;
  if (fs::file_size(path, error) > MOST_SCANNED_BYTES || error) return strings;
  std::string content, ignored;
  pc::read_host_file(path, content, ignored);
  size_t at = 0;
  while ((at = content.find('"', at)) != std::string::npos) {
    size_t end = content.find_first_of("\"\n", at + 1);
    if (end == std::string::npos) break;
    if (content[end] == '"') strings.push_back(content.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return strings;
}

}  // namespace

SceneFiles scene_files(const std::string& scene) {
  SceneFiles files{{scene}, {}};
  std::vector<std::string>& sent = files.sent;
  std::error_code error;
  const fs::path here = fs::canonical(".", error);
  for (size_t next = 0; next < sent.size(); ++next) {
    if (!scanned(sent[next])) continue;
    for (std::string& name : quoted_strings(sent[next])) {
      std::string normal = fs::path(name).lexically_normal().string();
      const Place place = place_of(normal, here);
      if (place == Place::inside && std::find(sent.begin(), sent.end(), normal) == sent.end())
        sent.push_back(normal);
      else if (place == Place::outside &&
               std::find(files.outside.begin(), files.outside.end(), name) == files.outside.end())
        files.outside.push_back(name);
    }
  }
  return files;
}

}  // namespace adapter
