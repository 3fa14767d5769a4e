#include "adapter/adapter_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "adapter/adapter_messages.h"
#include "adapter/animation/frame_plan.h"
#include "adapter/animation/frames_here.h"
#include "adapter/child_run.h"
#include "adapter/continue_render.h"
#include "adapter/disk_room.h"
#include "adapter/dos_names.h"
#include "adapter/host_povray.h"
#include "adapter/option_file.h"
#include "adapter/option_file_round.h"
#include "adapter/option_translation.h"
#include "adapter/overwrite_guard.h"
#include "adapter/picture_lock.h"
#include "adapter/picture_memory.h"
#include "adapter/povray_switch.h"
#include "adapter/program_on_path.h"
#include "adapter/render_fingerprint.h"
#include "adapter/render_links.h"
#include "adapter/render_record.h"
#include "adapter/scene_ini.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/spread_render.h"
#include "pc/files/environment.h"
#include "pc/files/working_directory.h"

namespace adapter {

namespace {

// Its own lines are also noted for the record of how the run ended.
void say_and_note(const std::string& line) {
  say(line);
  note_adapter_line(line);
}

// readlink writes no terminating null, so the string is built from the returned length. On failure
// the result is empty, which matches no file in same_host_file.
std::string own_program() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return {};
  return std::string(path, static_cast<size_t>(length));
}

// stat follows links, so a link to a regular file counts, while a directory does not.
bool names_a_file(std::string_view name) {
  struct stat status;
  return stat(std::string(name).c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The scene and the picture under names POV-Ray takes; false with one line in `error`.
bool give_povray_names(Translation& translation, RenderLinks& links, std::string& error) {
  for (PovraySwitch& parsed : translation.switches) {
    const std::string& name = parsed.value;
    if (name.empty()) continue;
    std::string given;
    if (parsed.letter() == 'i')
      given = links.scene(name, error);
    else if (parsed.letter() == 'o' && name == translation.output_name)
      given = links.picture(name, translation.output_extension, translation.state_name, error);
    else
      continue;
    if (given.empty()) return false;
    parsed.value = given;
  }
  return true;
}

// The scene's INI, its lines said; false with its refusal said.
bool take_scene_ini(Translation& translation, SceneIni& ini) {
  const std::string scene = scene_argument(translation.switches);
  if (scene.empty()) return true;
  std::string error;
  const std::string path = find_scene_ini(scene, error);
  if (!error.empty()) {
    say_and_note(error);
    return false;
  }
  if (path.empty()) return true;
  ini = read_scene_ini(path);
  if (!ini.refusal.empty()) {
    say_and_note(ini.refusal);
    return false;
  }
  for (const std::string& note : ini.notes) say_and_note(note);
  // First, so that the shell's own switches come after it as they would after an INI.
  const std::vector<PovraySwitch> first = parse_switches(ini.options);
  translation.switches.insert(translation.switches.begin(), first.begin(), first.end());
  return true;
}

void say_from(const std::vector<std::string>& notes, size_t first) {
  for (size_t i = first; i < notes.size(); ++i) say_and_note(notes[i]);
}

// A failed render that filled the picture's disk: said in one line, and its state and
// half-written picture removed (the picture by `links`), so that the disk has its room back
// and nothing continues from a state cut short.
bool told_full_disk(const Translation& translation) {
  if (translation.output_name.empty() || !run_notes().povray_error.empty()) return false;
  std::error_code ignored;
  const std::string directory =
      std::filesystem::absolute(translation.output_name, ignored).parent_path().string();
  if (!file_system_full(directory)) return false;
  remove_render_state(translation);
  say_and_note("no space left on " + directory + ": the render of " + translation.output_name +
               " stopped, and what it wrote is removed");
  return true;
}

struct RenderEnd {
  int code = 0;
  bool cause_told = false;  // a failure that rendering afresh would not mend, said
};

// POV-Ray's window closed by the user: at the pause after a whole picture a success, while
// it renders a render stopped, said in one line (its state stays, to be continued).
void settle_closed_window(const PovrayEnd& ending, RenderEnd& end) {
  if (end.code == 0 || !ending.window_lost) return;
  if (ending.finished) {
    end.code = 0;
    return;
  }
  say_and_note("POV-Ray's window was closed before the picture was finished: the render stopped");
  end.cause_told = true;
}

// POV-Ray run here on `translation`, with names it takes. A whole render (not continued)
// that went well is recorded in the user's cost cache. `fingerprint` is kept beside the
// render state while there is one; POV-Ray holds the picture's `lock` too, if there is one.
RenderEnd render_here(const std::string& povray, Translation translation, StatusOutput output,
                      bool whole, const std::string& fingerprint, PictureLock* lock) {
  const std::vector<std::string> asked = translation.arguments();
  RenderLinks links;
  std::string error;
  if (!give_povray_names(translation, links, error)) {
    say_and_note(error);
    return {1};
  }
  keep_render_fingerprint(translation, fingerprint);
  PovrayTimes times;
  const int64_t started_ms = monotonic_ms();
  RenderEnd end;
  if (lock) lock->shared_with_children(true);
  PovrayEnd ending;
  end.code = run_host_povray(povray, translation.arguments(), output, &times, &ending);
  if (lock) lock->shared_with_children(false);
  const double wall_seconds = (monotonic_ms() - started_ms) / 1000.0;
  if (end.code != 0 && !interrupted() && stopping_signal() == 0) {
    settle_closed_window(ending, end);
    if (end.code != 0 && !end.cause_told) end.cause_told = told_full_disk(translation);
  }
  if (!links.end_render(end.code == 0, error)) {
    say_and_note(error);
    end.code = 1;
  }
  end_render_state(translation, end.code == 0);
  if (end.code == 0 && whole)
    record_render_here(asked, pc::working_directory(), wall_seconds, times);
  return end;
}

int render(int argc, char** argv) {
  if (argc < 2) {
    say_and_note("usage: povray OPTION-FILE (such as lmd.cfg)");
    return 1;
  }
  std::vector<std::string> options;
  std::optional<bool> preview_round;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (parse_switch(argument).is_switch()) {
      options.push_back(argument);
      continue;
    }
    std::string text, error;
    if (!read_option_file(argument, text, error)) {
      say_and_note(error);
      return 1;
    }
    std::vector<std::string> found = find_option_files(argument);
    if (!take_option_file_of_round(found.size() == 1 ? found[0] : argument, preview_round, error)) {
      say_and_note(error);
      return 1;
    }
    for (std::string& word : split_options(text)) options.push_back(std::move(word));
  }

  note_render_scene(options);
  HostConditions host;
  host.has_display = !pc::environment_value("DISPLAY").empty();
  host.names_a_file = names_a_file;
  std::vector<std::string> unplaced;
  Translation translation =
      translate_options(with_host_names(options, dos_drive_lookup(), &unplaced), host);
  if (translation.refusal.empty() && !translation.output_name.empty() &&
      std::find(unplaced.begin(), unplaced.end(), translation.output_name) != unplaced.end())
    translation.refusal =
        "the output name is on no DOS drive: above the root, or in a directory that is not "
        "there ('" +
        translation.output_name + "')";
  if (translation.refusal.empty())
    translation.refusal = overwrite_refusal(
        translation.output_name, files_the_render_reads(scene_argument(translation.switches)));
  if (translation.refusal.empty())
    translation.refusal = memory_refusal(translation.arguments(), host_memory_limits());
  if (!translation.refusal.empty()) {
    say_and_note(translation.refusal);
    return 1;
  }
  for (const std::string& note : translation.notes) say_and_note(note);

  std::string self = own_program();
  std::string povray =
      find_host_povray(pc::environment_value("LMD_POVRAY"), pc::environment_value("PATH"), self);
  if (!povray.empty() && same_host_file(povray, self)) {
    say_and_note("LMD_POVRAY is this adapter, not POV-Ray");
    return 127;
  }
  if (povray.empty()) {
    say_and_note(
        "cannot find POV-Ray: no povray on PATH but this adapter (install povray or set "
        "LMD_POVRAY)");
    return 127;
  }
  // On a terminal the progress lines become the adapter's bar, so POV-Ray is asked for
  // them; with -v it writes the same lines but those.
  StatusOutput output = isatty(STDERR_FILENO) ? StatusOutput::terminal : StatusOutput::passthrough;
  if (output == StatusOutput::terminal) translation.switches.push_back(parse_switch("+v"));
  SceneIni ini;
  if (!take_scene_ini(translation, ini)) return 1;
  const FramePlan plan = plan_frames(ini.animation);
  if (!plan.frames.empty()) {
    AnimationRequest request;
    request.povray = povray;
    request.translation = translation;
    request.plan = plan;
    request.fingerprint =
        render_fingerprint(scene_argument(translation.switches), ini.text, options);
    // The shell's word on its round; only without one the preset's options tell.
    request.preview = preview_round.value_or(is_preview(options));
    request.output = output;
    request.film.ffmpeg = find_host_program("ffmpeg", pc::environment_value("PATH"));
    request.film.setting = pc::environment_value("LMD_FILM");
    request.film.rate = pc::environment_value("LMD_FILM_RATE");
    request.film.output_kind = output;
    request.host_list = pc::environment_value("LMD_RENDER_HOSTS");
    request.parallel = find_host_program("parallel", pc::environment_value("PATH"));
    return render_animation_here(request);
  }
  std::optional<PictureLock> lock;
  if (!translation.output_name.empty()) {
    lock.emplace(translation.output_name);
    if (!lock->refusal().empty()) {
      say_and_note(lock->refusal());
      return 1;
    }
  }
  const std::string render_hosts = pc::environment_value("LMD_RENDER_HOSTS");
  if (!render_hosts.empty()) {
    SpreadRequest request{render_hosts, povray,
                          find_host_program("parallel", pc::environment_value("PATH")), output};
    if (const std::optional<int> code = spread_render(translation, request)) return *code;
  }
  // Here only: a spread render is always rendered afresh. +c and -c change no pixel.
  std::vector<std::string> settings;
  std::copy_if(options.begin(), options.end(), std::back_inserter(settings),
               [](const std::string& word) { return !is_continue_switch(word); });
  const std::string fingerprint =
      render_fingerprint(scene_argument(translation.switches), ini.text, settings);
  size_t said = translation.notes.size();
  bool continued = settle_continue(translation, fingerprint);
  say_from(translation.notes, said);
  RenderEnd end =
      render_here(povray, translation, output, !continued, fingerprint, lock ? &*lock : nullptr);
  if (continued && end.code != 0 && !end.cause_told && !interrupted() && stopping_signal() == 0) {
    said = translation.notes.size();
    drop_continue(translation);
    say_from(translation.notes, said);
    end = render_here(povray, translation, output, true, fingerprint, lock ? &*lock : nullptr);
  }
  return end.code;
}

}  // namespace

// Every end of the adapter but a signal passes here, with its exit code.
int run_adapter(int argc, char** argv) { return render(argc, argv); }

}  // namespace adapter
