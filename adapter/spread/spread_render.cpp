#include "adapter/spread/spread_render.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "adapter/adapter_messages.h"
#include "adapter/child_run.h"
#include "adapter/program_on_path.h"
#include "adapter/render_links.h"
#include "adapter/spread/host_table.h"
#include "adapter/spread/profile_plan.h"
#include "adapter/spread/remote_staging.h"
#include "adapter/spread/render_hosts.h"
#include "adapter/spread/scene_files.h"
#include "adapter/spread/shared_radiosity.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/spread_options.h"
#include "adapter/spread/spread_progress.h"
#include "adapter/spread/spread_transport.h"
#include "adapter/spread/staging_directory.h"
#include "adapter/spread/strip_plan.h"
#include "adapter/spread/strip_rounds.h"
#include "pc/files/environment.h"
#include "pc/files/host_file_writer.h"
#include "pc/files/working_directory.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// The picture under its chosen name, all of it or nothing, with the mode POV-Ray's own file
// would have; a read-only file of that name is replaced as POV-Ray run by root would.
bool write_output(const std::string& name, const std::string& bytes, std::string& error) {
  int failure = pc::replace_host_file(
      name, bytes, {pc::HostFileSync::Synced, pc::ReadOnlyFile::Replaced, pc::SameBytes::Written});
  if (failure != 0) error = "cannot write " + name + ": " + std::strerror(failure);
  return failure == 0;
}

// The radiosity pass over the whole picture, here with every core; true when its samples
// were saved.
// It runs in the job directory, as the strips do, reading only what they read.
bool shared_radiosity_pass(const Staging& staging, const SpreadPlan& plan, StatusFilter& filter) {
  const ChildCommand command{"povray", radiosity_pass_arguments(plan.strip_arguments), "povray",
                             staging.jobs_here().string()};
  const int status = run_with_status(command, filter);
  std::error_code missing;
  return status == 0 && fs::exists(staging.jobs_here() / RADIOSITY_FILE, missing);
}

// The exit code, its line said, when a Ctrl-C or a signal stopped the render; none else.
std::optional<int> stopped_by_user(bool interrupt, int signal) {
  if (interrupt) {
    say("interrupted: no picture was written");
    return 2;
  }
  // GNU parallel stops the strips; ended by the signal as a single render would be.
  if (signal) {
    say("stopped by signal " + std::to_string(signal) + ": no picture was written");
    return 128 + signal;
  }
  return std::nullopt;
}

// What a radiosity pass here (through the filter) and the strips (from their jobs' standard
// error, which GNU parallel keeps) cost together.
PovrayTimes with_strips(PovrayTimes here, const PovrayTimes& strips) {
  here.parse += strips.parse;
  here.photons += strips.photons;
  here.radiosity += strips.radiosity;
  here.trace += strips.trace;
  here.pixels += strips.pixels;
  here.renders += strips.renders;
  return here;
}

// Of each host's share of a planned render, this much is left to small strips at the end
// that whichever host is free renders (bench/README.md: what it costs and gives).
constexpr double REST_SHARE = 0;
constexpr int REST_STRIPS = 0;

// The strips of a render: with a row-cost profile of the scene, one a job slot of the cost
// each slot's measured speed can trace in the same time, each meant for its host (when GNU
// parallel can be told so: no switch holds the '@' of its host groups); else strips that
// shrink as the render goes.
struct StripsPlanned {
  std::vector<Strip> strips;
  std::vector<int> pins;  // host of each strip in the first round, -1 for any
};

StripsPlanned planned_strips(const SpreadPlan& plan, const std::vector<RenderHost>& hosts,
                             const SpreadHistory& history) {
  if (!history.profile) return {plan_strips(plan.height, total_slots(hosts)), {}};
  double known = 0;
  int measured = 0;
  for (double speed : history.speeds)
    if (speed > 0) {
      known += speed;
      ++measured;
    }
  const double unknown = measured > 0 ? known / measured : 1;
  std::vector<double> speeds;
  std::vector<int> host_of_slot;
  for (size_t i = 0; i < hosts.size(); ++i)
    for (int slot = 0; slot < std::max(1, hosts[i].slots); ++slot) {
      speeds.push_back(history.speeds[i] > 0 ? history.speeds[i] : unknown);
      host_of_slot.push_back(static_cast<int>(i));
    }
  const ProfilePlan cut =
      plan_profile_strips(plan.height, history.profile->bands, speeds, REST_SHARE, REST_STRIPS);
  StripsPlanned planned{cut.strips, {}};
  bool groups_pass = hosts.size() > 1;
  for (const std::string& word : plan.strip_arguments)
    if (word.find('@') != std::string::npos) groups_pass = false;
  if (!groups_pass) return planned;
  for (int slot : cut.slots) planned.pins.push_back(host_of_slot[static_cast<size_t>(slot)]);
  return planned;
}

// Whether and how a render is spread: its plan (with the refusal when it is not spread), the
// files the scene reads, and what earlier renders of it measured.
struct SpreadDecision {
  std::string directory;
  SpreadPlan plan;
  SceneFiles scene;
  std::string rows_key;
  SpreadHistory history;
};

SpreadDecision decide_spread(const Translation& translation,
                             const std::vector<RenderHost>& host_list) {
  SpreadDecision decision;
  decision.directory = pc::working_directory();
  const int directory_errno = errno;
  const std::string& directory = decision.directory;
  SpreadPlan& plan = decision.plan;
  plan = plan_spread(translation, directory);
  if (directory.empty())
    plan.refusal =
        std::string("the working directory cannot be named: ") + std::strerror(directory_errno);
  // The scene's files and what earlier renders of it say, before the estimate: with a
  // profile the render is one strip a job slot.
  SceneFiles& scene = decision.scene;
  if (plan.refusal.empty()) {
    scene = scene_files(plan.scene);
    decision.rows_key =
        profile_key(translation.arguments(), directory, scene.sent, plan.width, plan.height);
    decision.history = spread_history(decision.rows_key, host_list);
  }
  std::string setting_note;
  if (plan.refusal.empty())
    plan.refusal = reason_not_to_spread(
        spread_case(translation.arguments(), directory, plan.width, plan.height, host_list,
                    decision.history.profile.has_value()),
        pc::environment_value("LMD_SPREAD"), setting_note);
  if (!setting_note.empty()) say(setting_note);
  for (const std::string& file : scene.sent)
    if (!passes_through_parallel(file))
      plan.refusal = "the scene's file " + file +
                     " holds {, } or a line break, which GNU "
                     "parallel would not send as it is";
  if (plan.refusal.empty() && !scene.outside.empty())
    plan.refusal = "the scene reads " + scene.outside.front() +
                   ", which is outside its directory and not sent: a host would read its own";
  return decision;
}

}  // namespace

std::optional<int> spread_render(const Translation& translation, const SpreadRequest& request) {
  const int64_t started_ms = monotonic_ms();
  std::vector<RenderHost> host_list;
  std::string hosts_error;
  if (!parse_render_hosts(request.host_list, host_list, hosts_error)) {
    say(hosts_error);
    return 1;
  }
  SpreadDecision decision = decide_spread(translation, host_list);
  SpreadPlan& plan = decision.plan;
  if (!plan.refusal.empty()) {
    if (!plan.silent) say("not spread over LMD_RENDER_HOSTS: " + plan.refusal + "; rendering here");
    return std::nullopt;
  }
  const std::string& directory = decision.directory;
  const std::vector<std::string>& files = decision.scene.sent;
  const SpreadHistory& history = decision.history;
  if (request.parallel.empty()) {
    say("cannot spread the render over LMD_RENDER_HOSTS: GNU parallel is not installed "
        "(package parallel)");
    return 127;
  }
  // Found before PATH changes below; a path GNU parallel can put into an -S entry.
  const std::string search_path = pc::environment_value("PATH");
  const std::string ssh = find_ssh(search_path);
  if (!plain_path(ssh)) {
    say("cannot spread the render: the path of ssh, " + ssh +
        ", holds characters GNU parallel "
        "would split or read");
    return 1;
  }
  for (const std::string& note : plan.notes) say(note);

  TempDirectory staging_directory;
  if (!staging_directory.path().empty()) remove_stale_staging(staging_directory.base());
  if (staging_directory.path().empty()) {
    say("cannot make a directory for the strips in TMPDIR (" + staging_directory.base().string() +
        "): " + staging_directory.why());
    return 1;
  }
  // ssh's sockets need a short path without blanks, which TMPDIR may not give.
  std::unique_ptr<TempDirectory> socket_directory;
  const std::string sockets = ssh_socket_directory(staging_directory.path(), socket_directory);
  if (sockets.empty()) {
    say("cannot make a directory for ssh's connections in /tmp: " + socket_directory->why());
    return 1;
  }
  const SpreadTransport transport(ssh, sockets);
  HostTable hosts(host_list, transport);
  Staging staging{
      staging_directory.path(), staging_directory.path().filename().string(), request.parallel, {}};
  // GNU parallel ends when the adapter does, however the adapter ends; on SIGTERM it stops
  // the jobs it runs here.
  const std::string setpriv = find_host_program("setpriv", search_path);
  if (!setpriv.empty()) staging.parallel_head = {setpriv, "--pdeathsig", "TERM", "--"};

  set_job_environment(staging, request.povray, search_path, setpriv);

  std::vector<StagedFile> staged;
  for (const std::string& file : files) staged.push_back({directory, file});
  // A scene name POV-Ray cannot take travels as a copy under a plain name; the files it
  // includes keep their names.
  if (!povray_takes_name(plan.scene)) {
    const std::string plain = "lmd-scene.pov";
    std::error_code error;
    fs::copy_file(plan.scene, staging.here / plain, error);
    if (error) {
      say("cannot give POV-Ray the scene " + plan.scene +
          " under a name it takes: " + error.message());
      return 1;
    }
    rename_scene(plan, plain);
    staged.front() = {staging.here.string(), plain};
  }

  const StripsPlanned planned = planned_strips(plan, host_list, history);
  const std::vector<Strip>& strips = planned.strips;
  say("rendering " + std::to_string(plan.width) + "x" + std::to_string(plan.height) + " in " +
      std::to_string(strips.size()) + " strips on " + std::to_string(hosts.size()) +
      (hosts.size() == 1 ? " host" : " hosts") +
      (history.profile ? ", cut by what its rows cost in an earlier render" : ""));
  StatusFilter filter(request.output, terminal_width(STDERR_FILENO));
  if (!link_staged_files(staging, staged)) {
    say("cannot link the scene's files into " + staging.jobs_here().string());
    return 1;
  }
  if (scene_uses_radiosity(files)) {
    say("radiosity: one pass here over the whole picture, its samples shared by every strip");
    const bool saved = shared_radiosity_pass(staging, plan, filter);
    if (const std::optional<int> stopped = stopped_by_user(interrupted(), stopping_signal()))
      return stopped;
    if (saved) {
      for (const std::string& word : radiosity_strip_arguments())
        plan.strip_arguments.push_back(word);
      // Written in the job directory already: sent, not linked.
      staged.push_back({staging.jobs_here().string(), RADIOSITY_FILE});
    } else {
      say("the radiosity pass failed: each strip does its own, which can show bands at the "
          "strip edges");
    }
  }
  SpreadProgress progress(filter, strips.size(), hosts);
  StripRounds rounds(staging, plan, strips, hosts, progress, filter, planned.pins);
  std::string unsent;
  const bool sent = send_scene_files(staging, hosts, transport, staged, unsent);
  // Taken before the removal below, which runs children of its own.
  const bool interrupt = sent ? false : interrupted();
  const int signal = sent ? 0 : stopping_signal();
  if (!unsent.empty()) rounds.fail_all(unsent);
  const bool ran = sent && rounds.run();
  if (hosts.any_remote()) remove_remote_staging(staging, hosts, transport);
  if (const std::optional<int> stopped =
          stopped_by_user(interrupt || rounds.interrupt(), signal ? signal : rounds.signal()))
    return stopped;
  if (!ran) return 1;
  // What this machine renders as well as any host, once none could be reached.
  if (!rounds.complete() && hosts.all_lost()) {
    say("no host of LMD_RENDER_HOSTS could be reached; rendering here");
    return std::nullopt;
  }
  // A strip POV-Ray failed, on every host that tried it: a file the scene reads and the
  // strips were not sent, say. Here the scene has all it reads.
  if (!rounds.complete() && !rounds.povray_failure().empty()) {
    say("the spread render failed (" + rounds.povray_failure() + "); rendering here");
    return std::nullopt;
  }
  if (!rounds.complete()) {
    rounds.say_what_is_missing();
    say("no picture was written: " + plan.output_name + " needs every strip");
    return 1;
  }
  std::string bytes =
      plan.format == PictureFormat::tga ? tga_bytes(rounds.picture()) : ppm_bytes(rounds.picture());
  std::string write_error;
  if (!write_output(plan.output_name, bytes, write_error)) {
    say(write_error);
    return 1;
  }
  rounds.say_povray_errors();
  say("rendered in " + std::to_string(strips.size()) + " strips: " + progress.summary());
  record_spread_render(translation.arguments(), directory, host_list, strips.size(),
                       (monotonic_ms() - started_ms) / 1000.0,
                       with_strips(filter.times(), rounds.times()));
  std::vector<StripMeasure> measures;
  const std::vector<StripRounds::Measure> measured = rounds.measures();
  for (size_t i = 0; i < strips.size(); ++i)
    measures.push_back({strips[i], measured[i].host, measured[i].trace, measured[i].rays});
  record_strip_costs(decision.rows_key, host_list, plan.height, measures, history.profile);
  return 0;
}

}  // namespace adapter
