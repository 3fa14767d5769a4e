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

// A name in the working directory or below it; never one that leaves it, by its own
// words or through a symbolic link on the way (rsync sends what such a link leads to).
bool local_name(const std::string& name, const fs::path& here) {
  if (name.empty() || name[0] == '/') return false;
  for (const fs::path& part : fs::path(name))
    if (part == "..") return false;
  std::error_code error;
  if (!fs::is_regular_file(name, error)) return false;
  const fs::path real = fs::canonical(name, error);
  if (error || here.empty()) return false;
  const fs::path inside = real.lexically_relative(here);
  return !inside.empty() && *inside.begin() != "..";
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

std::vector<std::string> scene_files(const std::string& scene) {
  std::vector<std::string> files{scene};
  std::error_code error;
  const fs::path here = fs::canonical(".", error);
  for (size_t next = 0; next < files.size(); ++next) {
    if (!scanned(files[next])) continue;
    for (std::string& name : quoted_strings(files[next])) {
      std::string normal = fs::path(name).lexically_normal().string();
      if (local_name(normal, here) && std::find(files.begin(), files.end(), normal) == files.end())
        files.push_back(normal);
    }
  }
  return files;
}

}  // namespace adapter
