/*
 * Decides whether an interrupted render may go on, by comparing the fingerprint kept beside its
 * render state with that of the render now wanted. settle_continue has to come before
 * keep_render_fingerprint, which overwrites the kept fingerprint it compares with. After the
 * render, end_render_state either clears both files or leaves them for a later +c.
 */
#include "adapter/continue_render.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "adapter/povray_switch.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

bool is_continue(const PovraySwitch& parsed) { return parsed.on() && parsed.alone('c'); }

bool is_either_continue(const PovraySwitch& parsed) { return parsed.alone('c'); }

// The link itself is asked about, not its target, so a symbolic link under the state's name is no
// state; a missing name gives false.
bool is_file(const std::string& name) {
  std::error_code error;
  return fs::is_regular_file(fs::symlink_status(name, error));
}

std::string fingerprint_file(const std::string& state) { return state + ".fingerprint"; }

bool fingerprint_matches(const std::string& file, const std::string& fingerprint) {
  std::ifstream in(file, std::ios::binary);
  // One byte more than the fingerprint is asked for, so that a longer file cannot match by its
  // beginning: for 32 bytes wanted, a file of 40 yields 33 and differs.
  std::string kept(fingerprint.size() + 1, '\0');
  in.read(kept.data(), static_cast<std::streamsize>(kept.size()));
  kept.resize(static_cast<size_t>(in.gcount()));
  return !fingerprint.empty() && kept == fingerprint;
}

void remove_continue(std::vector<PovraySwitch>& arguments) {
  arguments.erase(std::remove_if(arguments.begin(), arguments.end(), is_continue), arguments.end());
}

}  // namespace

bool is_continue_switch(const std::string& word) { return parse_switch(word).alone('c'); }

bool settle_continue(Translation& translation, const std::string& fingerprint) {
  std::vector<PovraySwitch>& arguments = translation.switches;
  // The last of several switches decides, hence the search from the end: after "+c -c" nothing is
  // continued, and a render state that is there stays untouched.
  auto last_c = std::find_if(arguments.rbegin(), arguments.rend(), is_either_continue);
  if (last_c == arguments.rend() || !is_continue(*last_c) || translation.output_name.empty())
    return false;
  const std::string& state = translation.state_name;
  if (is_file(state) && fingerprint_matches(fingerprint_file(state), fingerprint)) {
    translation.notes.push_back("continuing the interrupted render of " + translation.output_name +
                                " (+c)");
    return true;
  }
  if (is_file(state)) {
    remove_continue(arguments);
    translation.notes.push_back("the interrupted render of " + translation.output_name +
                                " was of another scene or other settings: it is rendered afresh");
  }
  // Reached without a state too, where it clears a fingerprint left alone.
  remove_render_state(translation);
  return false;
}

void drop_continue(Translation& translation) {
  remove_continue(translation.switches);
  remove_render_state(translation);
  translation.notes.push_back("the interrupted render of " + translation.output_name +
                              " cannot be continued with these settings: it is rendered "
                              "afresh (+c dropped)");
}

void keep_render_fingerprint(const Translation& translation, const std::string& fingerprint) {
  if (translation.state_name.empty()) return;
  // One that cannot be written whole is one that matches no render.
  std::ofstream(fingerprint_file(translation.state_name), std::ios::binary | std::ios::trunc)
      << fingerprint;
}

void end_render_state(const Translation& translation, bool complete) {
  if (complete)
    remove_render_state(translation);
  else if (!translation.state_name.empty() && !is_file(translation.state_name))
    unlink(fingerprint_file(translation.state_name).c_str());
}

void remove_render_state(const Translation& translation) {
  if (translation.state_name.empty()) return;
  unlink(translation.state_name.c_str());
  unlink(fingerprint_file(translation.state_name).c_str());
}

}  // namespace adapter
