#include "pc/config.h"

#include <algorithm>
#include <charconv>

#include "pc/files/host_file.h"
#include "pc/files/printable.h"

extern char** environ;

namespace pc {

namespace {

const std::string* find(const Environment& env, std::string_view name) {
  for (const auto& [key, value] : env)
    if (key == name) return &value;
  return nullptr;
}

}  // namespace

Environment process_environment() {
  Environment env;
  for (char** entry = environ; entry && *entry; ++entry) {
    std::string_view text(*entry);
    size_t equals = text.find('=');
    if (equals == std::string_view::npos) continue;
    env.emplace_back(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
  }
  return env;
}

MachineConfig read_machine_config(const Environment& env, ConfigProblems& problems) {
  MachineConfig config;
  auto warn = [&](const std::string& line) { problems.warnings.push_back(line); };

  if (const std::string* video = find(env, "LMD_VIDEO")) {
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

  if (const std::string* scale = find(env, "LMD_SCALE"); scale && !scale->empty()) {
    int value = 0;
    auto [end, error] = std::from_chars(scale->data(), scale->data() + scale->size(), value);
    if (error != std::errc{} || end != scale->data() + scale->size() || value < 1 || value > 8)
      warn("LMD_SCALE='" + printable(*scale) +
           "' is not a whole number from 1 to 8; choosing the scale");
    else
      config.scale = value;
  }

  if (const std::string* drives = find(env, "LMD_DRIVES"); drives && !drives->empty()) {
    std::string error;
    if (!parse_drive_list(*drives, config.drives.mappings, error))
      warn("LMD_DRIVES: " + error + "; using C=/");
  }

  if (const std::string* floppies = find(env, "LMD_FLOPPIES"); floppies && !floppies->empty()) {
    if (*floppies == "1" || *floppies == "2")
      config.drives.floppies = (*floppies)[0] - '0';
    else
      warn("LMD_FLOPPIES='" + printable(*floppies) + "' is neither 1 nor 2; using 1");
  }

  if (config.drives.floppies == 1)
    for (const DriveMapping& mapping : config.drives.mappings)
      if (mapping.letter == 'B')
        warn("LMD_DRIVES: with one floppy drive B: is a second name of A:; B=" +
             printable(mapping.host_dir) + " is not used (set LMD_FLOPPIES=2)");

  if (const std::string* mouse = find(env, "LMD_MOUSE"); mouse && !mouse->empty()) {
    if (*mouse == "none")
      config.mouse_installed = false;
    else if (*mouse != "present")
      warn("LMD_MOUSE='" + printable(*mouse) +
           "' is neither 'none' nor 'present'; a mouse is present");
  }

  if (const std::string* session = find(env, SESSION_VARIABLE)) config.session_file = *session;

  if (const std::string* input = find(env, "LMD_INPUT"); input && !input->empty()) {
    std::vector<std::string> paths;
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
      if (i == 0) {
        config.script_path = path;
        config.script_text = text;
        config.script = parsed.steps;
      }
      if (paths.size() > 1) config.scripts.push_back(std::move(parsed.steps));
    }
    if (!paths.empty() && config.video == VideoMode::Headless) config.time = TimeMode::Virtual;
  }
  return config;
}

}  // namespace pc
