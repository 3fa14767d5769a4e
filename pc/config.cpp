/*
 * Builds the machine's configuration from environment variables, starting from the defaults in
 * MachineConfig. A bad video, scale or mouse value adds a warning and leaves its default in place,
 * while an input script that cannot be read or parsed sets the fatal message. The video mode has
 * to be read before the scripts, because together they decide whether time is virtual.
 */
#include "pc/config.h"

#include <algorithm>
#include <charconv>

#include "pc/dos/dos_session.h"
#include "pc/files/host_file.h"
#include "pc/files/printable.h"

namespace pc {

MachineConfig read_machine_config(const Environment& env, ConfigProblems& problems) {
  MachineConfig config;
  auto warn = [&](const std::string& line) { problems.warnings.push_back(line); };

  if (const std::string* video = find_variable(env, "LMD_VIDEO")) {
    if (*video == "headless") {
      config.video = VideoMode::Headless;
      config.video_set = true;
    } else if (*video == "window") {
      config.video_set = true;
    } else if (!video->empty()) {
      warn("LMD_VIDEO='" + printable(*video) +
           "' is neither 'window' nor 'headless'; using a window");
    }
  }

  if (const std::string* scale = find_variable(env, "LMD_SCALE"); scale && !scale->empty()) {
    int value = 0;
    auto [end, error] = std::from_chars(scale->data(), scale->data() + scale->size(), value);
    // The whole text must be one number: "2x" stops before its end and "9" is out of range, so
    // both leave the scale at 0.
    if (error != std::errc{} || end != scale->data() + scale->size() || value < 1 || value > 8)
      warn("LMD_SCALE='" + printable(*scale) +
           "' is not a whole number from 1 to 8; choosing the scale");
    else
      config.scale = value;
  }

  config.drives = read_drive_config(env, problems.warnings);

  if (const std::string* mouse = find_variable(env, "LMD_MOUSE"); mouse && !mouse->empty()) {
    if (*mouse == "none")
      config.mouse_installed = false;
    else if (*mouse != "present")
      warn("LMD_MOUSE='" + printable(*mouse) +
           "' is neither 'none' nor 'present'; a mouse is present");
  }

  if (const std::string* session = find_variable(env, SESSION_VARIABLE))
    config.session_file = *session;

  if (const std::string* input = find_variable(env, "LMD_INPUT"); input && !input->empty()) {
    std::vector<std::string> paths;
    // Empty pieces are dropped, so "a;;b" gives two paths. Without a further ';' the end is the
    // text's size, and the next start lies beyond it, which ends the loop.
    for (size_t start = 0; start <= input->size();) {
      size_t end = std::min(input->find(';', start), input->size());
      if (end > start) paths.push_back(input->substr(start, end - start));
      start = end + 1;
    }
    for (size_t i = 0; i < paths.size() && problems.fatal.empty(); ++i) {
      const std::string& path = paths[i];
      std::string which =
          paths.size() > 1 ? "LMD_INPUT script " + std::to_string(i + 1) : "LMD_INPUT";
      std::string text, error;
      if (!read_host_file(path, text, error)) {
        problems.fatal = which + ": cannot read the script '" + printable(path) + "'";
        break;
      }
      ScriptParse parsed = parse_input_script(text);
      if (parsed.error_line != 0)
        problems.fatal = which + " line " + std::to_string(parsed.error_line) + ": " + parsed.error;
      // The first script is copied rather than moved, since with several paths its steps are moved
      // into the list just below.
      if (i == 0) {
        config.script_path = path;
        config.script_text = text;
        config.script = parsed.steps;
      }
      if (paths.size() > 1) config.scripts.push_back(std::move(parsed.steps));
    }
    // A value such as ";" names no script, so a headless run with it stays in real time.
    if (!paths.empty() && config.video == VideoMode::Headless) config.time = TimeMode::Virtual;
  }
  return config;
}

}  // namespace pc
