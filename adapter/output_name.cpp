/*
 * Moves a picture between the chosen name and the one POV-Ray 3.7 writes, before and after a
 * render; nothing happens when the two agree or no file is written.
 */
#include "adapter/output_name.h"

#include <cstdio>
#include <filesystem>

namespace adapter {

namespace {

namespace fs = std::filesystem;

bool renamed(const Translation& translation) {
  return !translation.output_name.empty() &&
         translation.povray_output_name != translation.output_name;
}

bool regular_file(const std::string& name) {
  std::error_code error;
  // Looks at the name itself, so a symbolic link is not a regular file and stays where it is.
  return fs::is_regular_file(fs::symlink_status(name, error));
}

bool exists(const std::string& name) {
  std::error_code error;
  return fs::exists(fs::symlink_status(name, error));
}

}  // namespace

void before_render(const Translation& translation) {
  if (!renamed(translation)) return;
  // rename would silently replace a file already under 3.7's name.
  if (regular_file(translation.output_name) && !exists(translation.povray_output_name))
    std::rename(translation.output_name.c_str(), translation.povray_output_name.c_str());
}

void after_render(const Translation& translation) {
  if (!renamed(translation)) return;
  if (regular_file(translation.povray_output_name))
    std::rename(translation.povray_output_name.c_str(), translation.output_name.c_str());
}

}  // namespace adapter
