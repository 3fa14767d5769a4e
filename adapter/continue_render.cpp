/*
 * Decides whether a +c switch stays, judging by which of the render state and the picture exist on
 * disk. settle_continue runs before the render and may remove an old picture; drop_continue runs
 * after a failed continuation and removes the state. Both edit the translation in place and add a
 * note for the caller to print.
 */
#include "adapter/continue_render.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace adapter {

namespace {

namespace fs = std::filesystem;

bool is_continue(const std::string& word) { return word == "+c" || word == "+C"; }

// The link itself is examined, so a symbolic link is not a file here and is never unlinked as a
// picture.
bool is_file(const std::string& name) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(name, error));
}

}  // namespace

bool settle_continue(Translation& translation) {
  std::vector<std::string>& arguments = translation.arguments;
  // Searched from the end because the last switch decides: "+c -c" does not continue, "-c +c"
  // does.
  auto last_c = std::find_if(arguments.rbegin(), arguments.rend(), [](const std::string& word) {
    return word.size() == 2 && (word[1] == 'c' || word[1] == 'C') &&
           (word[0] == '+' || word[0] == '-');
  });
  if (last_c == arguments.rend() || !is_continue(*last_c) || translation.output_name.empty())
    return false;
  const std::string& picture = translation.output_name;
  if (is_file(translation.state_name)) {
    if (is_file(picture)) unlink(picture.c_str());
    translation.notes.push_back("continuing the interrupted render of " + picture + " (+c)");
    return true;
  }
  // With neither state nor picture, +c stays in the arguments, but the render counts as a fresh
  // one.
  if (!is_file(picture)) return false;
  arguments.erase(std::remove_if(arguments.begin(), arguments.end(), is_continue), arguments.end());
  translation.notes.push_back(picture +
                              " is rendered afresh: there is no interrupted render of it to "
                              "continue (+c dropped)");
  return false;
}

void drop_continue(Translation& translation) {
  std::vector<std::string>& arguments = translation.arguments;
  arguments.erase(std::remove_if(arguments.begin(), arguments.end(), is_continue), arguments.end());
  unlink(translation.state_name.c_str());
  translation.notes.push_back("the interrupted render of " + translation.output_name +
                              " cannot be continued with these settings: it is rendered "
                              "afresh (+c dropped)");
}

}  // namespace adapter
