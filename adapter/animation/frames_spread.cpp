#include "adapter/animation/frames_spread.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include "adapter/adapter_messages.h"
#include "adapter/animation/job_frame_progress.h"
#include "adapter/child_run.h"
#include "adapter/overwrite_guard.h"
#include "adapter/povray_switch.h"
#include "adapter/program_on_path.h"
#include "adapter/spread/host_table.h"
#include "adapter/spread/job_log.h"
#include "adapter/spread/parallel_command.h"
#include "adapter/spread/remote_staging.h"
#include "adapter/spread/render_hosts.h"
#include "adapter/spread/scene_files.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/spread_options.h"
#include "adapter/spread/spread_progress.h"
#include "adapter/spread/spread_transport.h"
#include "adapter/spread/staging_directory.h"
#include "pc/files/environment.h"
#include "pc/files/host_file_writer.h"
#include "pc/files/working_directory.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

constexpr int SSH_FAILED = 255;

// One job: a run of frames consecutive in the plan, by their places in `frames`.
struct FrameRun {
  size_t first = 0;
  size_t count = 0;
};

// `pending` (places in `frames`, in order) cut into about `jobs` runs of frames consecutive
// in the plan. POV-Ray renders every frame of the plan from +sf to +ef, so a run never spans
// a frame that is not given (one there already): its picture would be taken for the next.
std::vector<FrameRun> runs_for(const std::vector<size_t>& pending,
                               const std::vector<SpreadFrame>& frames, size_t jobs) {
  std::vector<FrameRun> runs;
  if (pending.empty()) return runs;
  jobs = std::max<size_t>(1, std::min(jobs, pending.size()));
  const size_t each = (pending.size() + jobs - 1) / jobs;
  for (size_t i = 0; i < pending.size();) {
    FrameRun run{pending[i], 1};
    for (++i; i < pending.size() && run.count < each && pending[i] == pending[i - 1] + 1 &&
              frames[pending[i]].position == frames[pending[i - 1]].position + 1;
         ++i)
      ++run.count;
    runs.push_back(run);
  }
  return runs;
}

// Why not to spread, from the costs of an earlier render of the scene; empty: spread.
std::string reason_not_to_spread_frames(const FramesSpreadRequest& request,
                                        const std::vector<RenderHost>& hosts, size_t frames,
                                        std::string& note) {
  const std::string setting = pc::environment_value("LMD_SPREAD");
  if (setting == "always") return {};
  if (setting == "never") return "LMD_SPREAD=never";
  if (!setting.empty() && setting != "auto")
    note = "LMD_SPREAD='" + setting + "' is none of always, never and auto: taken as auto";
  const size_t slots = static_cast<size_t>(std::max(1, total_slots(hosts)));
  const SpreadCase known =
      spread_case(request.arguments, pc::working_directory(), request.width, request.height, hosts);
  if (!known.scene) {
    if (frames >= 2 * slots) return {};
    return std::to_string(frames) + " frames would not give each of the " + std::to_string(slots) +
           " job slots two, and no earlier render of the scene tells what a frame costs";
  }
  const SceneCost& scene = *known.scene;
  const double frame = scene.parse + scene.radiosity + scene.trace;
  const double strip = known.list ? known.list->strip : UNMEASURED_STRIP_SECONDS;
  const double here = scene.start + static_cast<double>(frames) * frame;
  const double per_slot = std::ceil(static_cast<double>(frames) / static_cast<double>(slots));
  const double spread = scene.start + strip + per_slot * frame;
  if (spread <= here * (1 - SPREAD_LEAST_GAIN)) return {};
  char line[200];
  std::snprintf(line, sizeof line,
                "%zu frames would take about %.1f s spread against %.1f s here, from the costs "
                "of earlier renders (LMD_SPREAD=always spreads them)",
                frames, spread, here);
  return line;
}

// POV-Ray's words for every job: the animation's, without display, pause, continuation or
// progress lines, and the frames to standard output.
std::vector<std::string> job_arguments(const FramesSpreadRequest& request) {
  std::vector<std::string> words;
  for (const std::string& word : request.arguments) {
    const PovraySwitch parsed = parse_switch(word);
    const char letter = parsed.letter();
    if (parsed.alone('d') || parsed.alone('p') || parsed.alone('c') || parsed.alone('v') ||
        letter == 'o')
      continue;
    words.push_back(word);
  }
  // On a terminal each job's progress lines come back in its standard error for the bar.
  const char* verbose = request.output == StatusOutput::terminal ? "+v" : "-v";
  for (const char* word : {"-d", "-p", "-c", verbose, "+o-"}) words.push_back(word);
  return words;
}

// The frames of a spread render in rounds: each round gives the frames still missing to the
// hosts that have not failed, one run a job slot; while it runs, every frame that has come
// back whole is written at once, and the progress line shows the first frame not yet written,
// its bar as its job's POV-Ray tells it, and the time left for the whole animation.
class FrameRounds : public StatusTick {
 public:
  FrameRounds(const Staging& staging, const FramesSpreadRequest& request,
              const std::vector<SpreadFrame>& frames, std::vector<bool>& written, HostTable& hosts,
              StatusFilter& filter)
      : staging_(staging),
        request_(request),
        frames_(frames),
        written_(written),
        hosts_(hosts),
        filter_(filter),
        arguments_(job_arguments(request)),
        by_host_(hosts.size()),
        started_ms_(monotonic_ms()) {}

  // False when a signal or Ctrl-C stopped it, or nothing could be prepared.
  bool run() {
    for (int round = 1; hosts_.any_left(); ++round) {
      std::vector<size_t> pending;
      for (size_t i = 0; i < frames_.size(); ++i)
        if (!written_[i]) pending.push_back(i);
      if (pending.empty()) return true;
      size_t slots = 0;
      for (size_t i = 0; i < hosts_.size(); ++i)
        if (!hosts_.failed(i)) slots += static_cast<size_t>(std::max(1, hosts_.at(i).slots));
      runs_ = runs_for(pending, frames_, slots);
      taken_.assign(runs_.size(), Taken{});
      round_dir_ = "frames" + std::to_string(round);
      std::error_code error;
      fs::create_directories(staging_.here / round_dir_, error);
      if (error || !write_table(staging_.here / (round_dir_ + ".jobs"))) {
        say("cannot prepare the frames in " + staging_.here.string());
        return false;
      }
      run_with_status(
          parallel_command(staging_, strip_round_arguments(staging_, hosts_, round_dir_)), filter_,
          this);
      interrupt_ = interrupted();
      signal_ = stopping_signal();
      // Frames that came back whole are written even after Ctrl-C.
      const bool changed = end_round();
      if (interrupt_ || signal_ != 0 || !write_error_.empty()) return false;
      if (!changed) break;
    }
    return true;
  }

  std::string tick(int64_t now_ms) override {
    for (size_t seq = 1; seq <= runs_.size(); ++seq) take_output(seq, false);
    // The frames each job is rendering now, with their bars.
    std::vector<std::optional<StatusLine>> rendering(frames_.size());
    std::vector<bool> started(frames_.size(), false);
    double worked = static_cast<double>(std::count(written_.begin(), written_.end(), true));
    for (size_t seq = 1; seq <= runs_.size(); ++seq) {
      const FrameRun& run = runs_[seq - 1];
      const JobFrameProgress job =
          job_frame_progress(read_all(staging_.here / round_dir_ / (std::to_string(seq) + ".err")));
      if (job.frame < 1 || static_cast<size_t>(job.frame) > run.count) continue;
      const size_t at = run.first + static_cast<size_t>(job.frame) - 1;
      if (written_[at]) continue;
      started[at] = true;
      rendering[at] = job.status;
      if (job.status && job.status->phase == Phase::rendering && job.status->percent > 0)
        worked += std::min(job.status->percent, 100) / 100.0;
    }
    size_t shown = frames_.size();
    for (size_t i = 0; i < frames_.size() && shown == frames_.size(); ++i)
      if (started[i]) shown = i;
    for (size_t i = 0; i < frames_.size() && shown == frames_.size(); ++i)
      if (!written_[i]) shown = i;
    if (shown == frames_.size()) return {};
    FrameProgress progress{static_cast<long>(frames_[shown].position), request_.plan_frames, -1};
    if (worked > 0)
      progress.left_ms =
          static_cast<int64_t>(static_cast<double>(now_ms - started_ms_) *
                               (static_cast<double>(frames_.size()) - worked) / worked);
    return filter_.show(frame_bar(progress, rendering[shown]));
  }

  // The hosts with how many frames each rendered.
  std::string summary() const {
    std::string text;
    for (size_t i = 0; i < by_host_.size(); ++i)
      text += (i ? ", " : "") + hosts_.label(i) + " " + std::to_string(by_host_[i]);
    return text;
  }

  bool interrupt() const { return interrupt_; }
  int signal() const { return signal_; }
  const std::string& write_error() const { return write_error_; }

 private:
  struct Taken {
    size_t frames = 0;  // of the job's run, written
    size_t bytes = 0;   // of its output, read as those frames
  };

  bool write_table(const fs::path& path) {
    std::ofstream table(path, std::ios::binary);
    for (const FrameRun& run : runs_) {
      for (const std::string& word : arguments_) table << word << '\t';
      table << "+sf" << frames_[run.first].number << "\t+ef"
            << frames_[run.first + run.count - 1].number << '\n';
    }
    return static_cast<bool>(table.flush());
  }

  // Writes the frames of job `seq` that have come back whole since the last look. A frame is
  // taken once the next one follows it, which POV-Ray starts to send only when that one is
  // rendered too, or once the job ended well: never a frame that a stopped POV-Ray may have
  // sent of what it had.
  void take_output(size_t seq, bool ended_well) {
    const FrameRun& run = runs_[seq - 1];
    Taken& taken = taken_[seq - 1];
    if (taken.frames == run.count || !write_error_.empty()) return;
    const std::string bytes = read_all(staging_.here / round_dir_ / std::to_string(seq));
    if (bytes.size() <= taken.bytes) return;
    std::string_view rest = std::string_view(bytes).substr(taken.bytes);
    while (taken.frames < run.count) {
      const size_t length =
          whole_frame_length(rest, request_.format, request_.width, request_.height);
      if (length == 0 || (length == rest.size() && !ended_well)) return;
      const SpreadFrame& frame = frames_[run.first + taken.frames];
      const int failure = pc::replace_host_file(
          frame.name, rest.substr(0, length),
          {pc::HostFileSync::Synced, pc::ReadOnlyFile::Kept, pc::SameBytes::Written});
      if (failure != 0) {
        write_error_ = "cannot write the frame " + frame.name + ": " + std::strerror(failure);
        return;
      }
      written_[run.first + taken.frames] = true;
      ++taken.frames;
      taken.bytes += length;
      rest.remove_prefix(length);
    }
  }

  // The last frames taken, each job's host told; a host whose job did not give all its
  // frames fails. False when the round changed nothing.
  bool end_round() {
    const std::vector<JobRecord> records =
        parse_job_log(read_all(staging_.here / (round_dir_ + ".log")));
    bool changed = false;
    for (size_t seq = 1; seq <= runs_.size(); ++seq) {
      const JobRecord* last = record_of(records, static_cast<int>(seq));
      take_output(seq, last && last->succeeded());
      const Taken& taken = taken_[seq - 1];
      const size_t host = last ? hosts_.index_of(last->host) : hosts_.size();
      if (taken.frames > 0) changed = true;
      if (host < hosts_.size()) by_host_[host] += taken.frames;
      if (!last || taken.frames == runs_[seq - 1].count || host >= hosts_.size()) continue;
      if (!hosts_.failed(host)) changed = true;
      const fs::path output = staging_.here / round_dir_ / std::to_string(seq);
      if (last->exit_value == SSH_FAILED && hosts_.remote(host))
        hosts_.lose(host, what_ssh_said(read_all(output.string() + ".err")));
      else
        hosts_.fail(host);
    }
    return changed;
  }

  const Staging& staging_;
  const FramesSpreadRequest& request_;
  const std::vector<SpreadFrame>& frames_;
  std::vector<bool>& written_;
  HostTable& hosts_;
  StatusFilter& filter_;
  std::vector<std::string> arguments_;
  std::vector<size_t> by_host_;
  std::string round_dir_;
  std::vector<FrameRun> runs_;
  std::vector<Taken> taken_;
  bool interrupt_ = false;
  int signal_ = 0;
  std::string write_error_;
  int64_t started_ms_;
};

}  // namespace

bool spread_frames(const FramesSpreadRequest& request, const std::vector<SpreadFrame>& frames,
                   std::vector<bool>& written, int& code) {
  std::vector<RenderHost> host_list;
  std::string error;
  if (!parse_render_hosts(request.host_list, host_list, error)) {
    say(error);
    code = 1;
    return true;
  }
  const std::string directory = pc::working_directory();
  const std::string scene = scene_argument(request.arguments);
  std::string refusal, note;
  for (const std::string& word : request.arguments)
    if (word.find_first_of("\t\n\r") != std::string::npos)
      refusal = "the switch or key " + word + " holds a tab or a line break";
  if (refusal.empty() && (scene.empty() || scene.find('/') != std::string::npos))
    refusal = "the scene " + scene + " is not in the working directory";
  if (refusal.empty() && (directory.empty() || !passes_through_parallel(scene)))
    refusal = "the scene's name or directory cannot be given to GNU parallel as it is";
  SceneFiles files;
  if (refusal.empty()) files = scene_files(scene);
  if (refusal.empty() && !files.outside.empty())
    refusal = "the scene reads " + files.outside.front() +
              ", which is outside its directory and not sent: a host would read its own";
  for (const std::string& file : files.sent)
    if (refusal.empty() && !passes_through_parallel(file))
      refusal = "the scene's file " + file + " holds {, } or a line break";
  if (refusal.empty())
    refusal = reason_not_to_spread_frames(request, host_list, frames.size(), note);
  if (!note.empty()) say(note);
  if (!refusal.empty()) {
    say("not spread over LMD_RENDER_HOSTS: " + refusal + "; rendering here");
    return false;
  }
  if (request.parallel.empty()) {
    say("not spread over LMD_RENDER_HOSTS: GNU parallel is not installed (package parallel); "
        "rendering here");
    return false;
  }
  const std::string search_path = pc::environment_value("PATH");
  const std::string ssh = find_ssh(search_path);
  TempDirectory staging_directory;
  if (staging_directory.path().empty() || !plain_path(ssh)) {
    say("not spread over LMD_RENDER_HOSTS: no staging directory in TMPDIR or no plain path of "
        "ssh; rendering here");
    return false;
  }
  remove_stale_staging(staging_directory.base());
  std::unique_ptr<TempDirectory> socket_directory;
  const SpreadTransport transport(ssh,
                                  ssh_socket_directory(staging_directory.path(), socket_directory));
  HostTable hosts(host_list, transport);
  Staging staging{
      staging_directory.path(), staging_directory.path().filename().string(), request.parallel, {}};
  const std::string setpriv = find_host_program("setpriv", search_path);
  if (!setpriv.empty()) staging.parallel_head = {setpriv, "--pdeathsig", "TERM", "--"};
  const std::string saved_path = search_path;
  set_job_environment(staging, request.povray, search_path, setpriv);

  std::vector<StagedFile> staged;
  for (const std::string& file : files.sent) staged.push_back({directory, file});
  say("rendering " + std::to_string(frames.size()) + " frames on " + std::to_string(hosts.size()) +
      (hosts.size() == 1 ? " host" : " hosts"));
  StatusFilter filter(request.output, terminal_width(STDERR_FILENO));
  code = 1;
  if (!link_staged_files(staging, staged)) {
    say("cannot link the scene's files into " + staging.jobs_here().string());
    return true;
  }
  FrameRounds rounds(staging, request, frames, written, hosts, filter);
  std::string unsent;
  const bool sent = send_scene_files(staging, hosts, transport, staged, unsent);
  const bool interrupt = sent ? false : interrupted();
  const int signal = sent ? 0 : stopping_signal();
  const bool ran = sent && rounds.run();
  if (hosts.any_remote()) remove_remote_staging(staging, hosts, transport);
  setenv("PATH", saved_path.c_str(), 1);
  if (interrupt || rounds.interrupt()) {
    say("interrupted: the frames that came back whole are written");
    code = 2;
    return true;
  }
  if (signal || rounds.signal()) {
    code = 128 + (signal ? signal : rounds.signal());
    return true;
  }
  if (!rounds.write_error().empty()) {
    say(rounds.write_error());
    return true;
  }
  const size_t done = static_cast<size_t>(std::count(written.begin(), written.end(), true));
  say("frames rendered on the hosts: " + rounds.summary());
  if (!ran || done < frames.size()) {
    say(std::to_string(frames.size() - done) + " frames no host rendered" +
        (unsent.empty() ? "" : " (" + unsent + ")") + ": rendering them here");
    return false;
  }
  code = 0;
  return true;
}

}  // namespace adapter
