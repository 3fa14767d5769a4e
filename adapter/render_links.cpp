/*
 * Gives POV-Ray plain names for a render's files through symbolic links in one private directory,
 * made at the first link and removed by the destructor. picture() must come before POV-Ray runs
 * and end_render() after it, while the object still lives: the first remembers the paths that the
 * second renames or removes.
 */
#include "adapter/render_links.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "adapter/stale_directories.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// The range is tested first, since strchr would also find the zero byte that ends its set.
bool taken_byte(unsigned char c) {
  return c > ' ' && c < 0x7f && std::strchr(";#=['\"", c) == nullptr;
}

std::string plain_form(std::string_view name) {
  std::string plain(name);
  for (char& c : plain)
    if (!taken_byte(static_cast<unsigned char>(c))) c = '_';
  return plain;
}

bool is_file(const std::string& name) {
  std::error_code error;
  return fs::is_regular_file(fs::status(name, error));
}

}  // namespace

std::string temporary_directory() {
  const char* chosen = std::getenv("TMPDIR");
  // Every link's path begins with this directory, so a name POV-Ray cannot take here would spoil
  // them all.
  if (chosen && *chosen == '/' && povray_takes_name(chosen)) return chosen;
  return "/tmp";
}

bool povray_takes_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!taken_byte(static_cast<unsigned char>(c))) return false;
  return true;
}

RenderLinks::~RenderLinks() {
  // The links go first: rmdir removes only an empty directory.
  for (const std::string& path : links_) unlink(path.c_str());
  if (!directory_.empty()) rmdir(directory_.c_str());
}

// "/a/x.tga" gives "/a/.x.tga.lmd-new". Being in the same directory, it can be renamed over the
// picture in one step.
std::string new_picture_name(const std::string& picture) {
  const fs::path path(picture);
  return (path.parent_path() / ("." + path.filename().native() + ".lmd-new")).string();
}

bool RenderLinks::link(const std::string& target, const std::string& name, std::string& path,
                       std::string& error) {
  if (directory_.empty()) {
    remove_stale_directories(temporary_directory(), "lmd-povray-");
    std::string pattern = temporary_directory() + "/lmd-povray-XXXXXX";
    if (!mkdtemp(pattern.data())) {
      error = "cannot make a directory for POV-Ray's names in " + temporary_directory() + ": " +
              std::strerror(errno);
      return false;
    }
    directory_ = pattern;
  }
  std::error_code ignored;
  path = directory_ + "/" + name;
  // The target is made absolute because a relative one would be looked up from the link's
  // directory. It need not exist yet: the picture is created through its link.
  if (symlink(fs::absolute(target, ignored).c_str(), path.c_str()) != 0) {
    error = "cannot link " + name + " for POV-Ray: " + std::strerror(errno);
    return false;
  }
  links_.push_back(path);
  return true;
}

std::string RenderLinks::scene(const std::string& scene, std::string& error) {
  if (povray_takes_name(scene) || !is_file(scene)) return scene;
  std::string path;
  if (!link(scene, plain_form(fs::path(scene).filename().string()), path, error)) return {};
  return path;
}

std::string RenderLinks::picture(const std::string& picture, std::string_view extension,
                                 const std::string& state, std::string& error) {
  // A killed render may have left one.
  const std::string new_picture = new_picture_name(picture);
  unlink(new_picture.c_str());
  std::string path, state_path;
  if (!link(new_picture, "picture" + std::string(extension), path, error) ||
      !link(state, "picture.pov-state", state_path, error))
    return {};
  // Set only once both links exist, so that after a failure on a fresh object end_render has
  // nothing to do.
  picture_ = picture;
  new_picture_ = new_picture;
  picture_link_ = path;
  state_ = state;
  return path;
}

bool RenderLinks::end_render(bool complete, std::string& error) {
  if (picture_link_.empty()) return true;
  bool named = true;
  std::error_code failure;
  // symlink_status looks at the name itself: a regular file here means that the link was replaced
  // by a picture.
  if (fs::is_regular_file(fs::symlink_status(picture_link_, failure))) {
    // rename cannot cross file systems, as from /tmp to a home directory; the copy then does the
    // work.
    if (complete && std::rename(picture_link_.c_str(), new_picture_.c_str()) != 0 &&
        !fs::copy_file(picture_link_, new_picture_, fs::copy_options::overwrite_existing,
                       failure)) {
      error = "cannot write the picture " + picture_ + ": " + failure.message();
      named = false;
    }
    unlink(picture_link_.c_str());
  }
  if (complete && named && is_file(new_picture_) &&
      std::rename(new_picture_.c_str(), picture_.c_str()) != 0) {
    error = "cannot write the picture " + picture_ + ": " + std::strerror(errno);
    named = false;
  }
  // After a successful rename nothing is left under this name; otherwise this removes the
  // unfinished picture. An incomplete render keeps its state file, so that it can be continued.
  unlink(new_picture_.c_str());
  if (complete) unlink(state_.c_str());
  return named;
}

}  // namespace adapter
