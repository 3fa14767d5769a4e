#include "adapter/spread/spread_render.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

#include "adapter/adapter_messages.h"
#include "adapter/child_run.h"
#include "adapter/host_povray.h"
#include "adapter/render_links.h"
#include "adapter/spread/job_log.h"
#include "adapter/spread/render_hosts.h"
#include "adapter/spread/scene_files.h"
#include "adapter/spread/shared_radiosity.h"
#include "adapter/spread/spread_costs.h"
#include "adapter/spread/spread_options.h"
#include "adapter/spread/spread_transport.h"
#include "adapter/spread/strip_assembly.h"
#include "adapter/spread/strip_plan.h"
#include "pc/files/host_file.h"
#include "pc/files/host_file_writer.h"
#include "pc/files/working_directory.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// What every strip is written as, in its own job directory.
constexpr const char* STRIP_FILE = "strip.tga";

// Empty when the file is missing or cannot be read: the caller then sees no records or a
// strip of no bytes, and says what is wrong.
std::string read_all(const fs::path& path) {
  std::string text, ignored;
  pc::read_host_file(path.string(), text, ignored);
  return text;
}

// A directory of our own under the system's temporary directory, removed with its contents.
class TempDirectory {
 public:
  // Under TMPDIR (or /tmp) when `base` is empty.
  explicit TempDirectory(fs::path base = {}) {
    std::error_code error;
    if (base.empty()) {
      const char* tmpdir = std::getenv("TMPDIR");
      base = tmpdir && *tmpdir ? tmpdir : "/tmp";
    }
    // Absolute: GNU parallel runs in it and is given paths in it.
    base_ = fs::absolute(base, error);
    if (error) {
      why_ = error.message();
      return;
    }
    std::string pattern = (base_ / "lmd-spread-XXXXXX").string();
    if (mkdtemp(pattern.data()))
      path_ = pattern;
    else
      why_ = std::strerror(errno);
  }
  ~TempDirectory() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const fs::path& path() const { return path_; }
  const fs::path& base() const { return base_; }
  const std::string& why() const { return why_; }

 private:
  fs::path base_;
  fs::path path_;
  std::string why_;
};

std::string rows_text(const Strip& strip) {
  return strip.first_row == strip.last_row
             ? "row " + std::to_string(strip.first_row)
             : "rows " + std::to_string(strip.first_row) + "-" + std::to_string(strip.last_row);
}

// The hosts of a render and how GNU parallel and its job log name each.
class HostTable {
 public:
  HostTable(std::vector<RenderHost> hosts, const SpreadTransport& transport)
      : hosts_(std::move(hosts)), transport_(transport), failed_(hosts_.size(), false) {}

  size_t size() const { return hosts_.size(); }
  const RenderHost& at(size_t i) const { return hosts_[i]; }
  bool failed(size_t i) const { return failed_[i]; }
  void fail(size_t i) { failed_[i] = true; }
  bool any_left() const {
    return std::find(failed_.begin(), failed_.end(), false) != failed_.end();
  }
  bool any_remote() const {
    for (const RenderHost& host : hosts_)
      if (host.login != ":") return true;
    return false;
  }

  // The hosts not failed (or every remote one) as one -S list.
  std::string sshlogins(bool remote_only) const {
    std::string list;
    for (size_t i = 0; i < hosts_.size(); ++i)
      if (remote_only ? hosts_[i].login != ":" : !failed_[i]) {
        if (!list.empty()) list += ',';
        list += transport_.sshlogin(hosts_[i]);
      }
    return list;
  }

  // Which host a job log record names; size() when none.
  size_t index_of(const std::string& job_log_host) const {
    for (size_t i = 0; i < hosts_.size(); ++i)
      if (transport_.job_log_name(hosts_[i]) == job_log_host) return i;
    return hosts_.size();
  }

  // The host as the user wrote it, less "N/"; "local" for this machine.
  std::string label(size_t i) const {
    if (i >= hosts_.size()) return "an unknown host";
    const RenderHost& host = hosts_[i];
    if (host.login == ":") return "local";
    return host.port > 0 ? host.login + ":" + std::to_string(host.port) : host.login;
  }

 private:
  std::vector<RenderHost> hosts_;
  const SpreadTransport& transport_;
  std::vector<bool> failed_;
};

// Strips done, as a bar and host by host: those put together in earlier rounds, and the
// jobs of this round's log that ended well.
class SpreadProgress : public StatusTick {
 public:
  SpreadProgress(StatusFilter& filter, size_t strips, const HostTable& hosts)
      : filter_(filter), strips_(strips), hosts_(hosts), done_(hosts.size(), 0) {}

  void start_round(fs::path job_log) { job_log_ = std::move(job_log); }
  void count(size_t host) {
    if (host < done_.size()) ++done_[host];
  }

  std::string tick(int64_t) override {
    // GNU parallel ignores SIGTERM until its first jobs start: again until it ends.
    if (stopping_signal() != 0) signal_child(SIGTERM);
    std::vector<size_t> done = done_;
    for (const JobRecord& record : parse_job_log(read_all(job_log_))) {
      const size_t host = hosts_.index_of(record.host);
      if (record.succeeded() && host < done.size()) ++done[host];
    }
    size_t all = 0;
    for (size_t count : done) all += count;
    all = std::min(all, strips_);
    constexpr size_t CELLS = 20;
    std::string text = "strips    [";
    const size_t filled = strips_ ? all * CELLS / strips_ : 0;
    text.append(filled, '#');
    text.append(CELLS - filled, '-');
    text += "] " + std::to_string(all) + "/" + std::to_string(strips_) + "  " + by_host(done);
    return filter_.show(text);
  }

  // The hosts that rendered strips, with how many.
  std::string summary() const { return by_host(done_, false); }

 private:
  std::string by_host(const std::vector<size_t>& done, bool with_idle = true) const {
    std::map<std::string, size_t> by_label;
    for (size_t i = 0; i < done.size(); ++i) by_label[hosts_.label(i)] += done[i];
    std::string text;
    for (const auto& [label, count] : by_label)
      if (count > 0 || with_idle)
        text += (text.empty() ? "" : ", ") + label + " " + std::to_string(count);
    return text;
  }

  StatusFilter& filter_;
  fs::path job_log_;
  size_t strips_;
  const HostTable& hosts_;
  std::vector<size_t> done_;
};

// The strips of one round, one a line: POV-Ray's switches, one a column.
bool write_job_table(const fs::path& path, const SpreadPlan& plan, const std::vector<Strip>& strips,
                     const std::vector<size_t>& pending) {
  std::ofstream table(path, std::ios::binary);
  for (size_t index : pending) {
    for (const std::string& word : plan.strip_arguments) table << word << '\t';
    table << "+o" << STRIP_FILE << "\t+sr" << strips[index].first_row << "\t+er"
          << strips[index].last_row << '\n';
  }
  return static_cast<bool>(table.flush());
}

// Where GNU parallel and its jobs work: the staging directory here, ~/JOB_DIR on other hosts.
struct Staging {
  fs::path here;        // the staging directory, absolute
  std::string job_dir;  // its name, which is also the jobs' directory on other hosts
  std::string parallel_program;
  std::vector<std::string> parallel_head;  // what runs GNU parallel: setpriv's words, if any
};

ChildCommand parallel_command(const Staging& staging, std::vector<std::string> arguments,
                              bool quiet = false) {
  std::vector<std::string> words = staging.parallel_head;
  words.insert(words.end(), arguments.begin(), arguments.end());
  const std::string program = words.front();
  words.erase(words.begin());
  return {program, words, "parallel", staging.here.string(), quiet};
}

// GNU parallel with every name as an argument of its own: the job table's columns become
// POV-Ray's arguments, each quoted by parallel for the shell of the host that runs it.
// No --retries: a strip that fails goes to another host in the next round, as does one
// whose job runs STRIP_TIME_LIMIT of the median time of the round's strips already done (a
// host that answers but never ends a strip; strips of one round differ by a third at most).
constexpr const char* STRIP_TIME_LIMIT = "500%";
std::vector<std::string> parallel_arguments(const Staging& staging, const HostTable& hosts,
                                            const std::string& round_dir,
                                            const std::vector<std::string>& transfers) {
  std::vector<std::string> args = {staging.parallel_program,
                                   "--will-cite",
                                   "-S",
                                   hosts.sshlogins(false),
                                   "-j",
                                   "1",
                                   "--joblog",
                                   (staging.here / (round_dir + ".log")).string(),
                                   "--timeout",
                                   STRIP_TIME_LIMIT,
                                   "--tmpdir",
                                   staging.here.string(),  // not TMPDIR: it may be relative
                                   "--wd",
                                   staging.job_dir + "/" + round_dir + "/{#}"};
  if (hosts.any_remote()) {
    // On another host a job runs in ~/JOB_DIR/ROUND/N; the files go there under the names
    // the scene uses ("/./": the rest of the path is relative), and the strip comes back.
    for (const std::string& file : transfers) {
      args.push_back("--transferfile");
      args.push_back(file);
    }
    args.push_back("--return");
    args.push_back(staging.job_dir + "/" + round_dir + "/{#}/./" + STRIP_FILE);
  }
  const std::vector<std::string> tail{
      "-a", (staging.here / (round_dir + ".jobs")).string(), "--colsep", "\\t", "exec", "povray"};
  args.insert(args.end(), tail.begin(), tail.end());
  return args;
}

// A command run once on every other host, its outcome not waited for longer than `seconds`.
void run_on_remote_hosts(const Staging& staging, const HostTable& hosts,
                         std::vector<std::string> command, int seconds) {
  std::vector<std::string> args{staging.parallel_program,
                                "--will-cite",
                                "--nonall",
                                "-S",
                                hosts.sshlogins(true),
                                "--timeout",
                                std::to_string(seconds),
                                "--tmpdir",
                                staging.here.string()};
  args.insert(args.end(), command.begin(), command.end());
  StatusFilter quiet(StatusOutput::passthrough);
  run_with_status(parallel_command(staging, args, true), quiet);
}

// What the jobs left in ~/JOB_DIR on the other hosts (the scene's files, the strips, POV-Ray's
// state file after an interrupt): one ssh session a host at the end, not GNU parallel's
// --cleanup, one more for every strip. The name is mkdtemp's letters and digits.
void remove_remote_jobs(const Staging& staging, const HostTable& hosts) {
  run_on_remote_hosts(staging, hosts, {"rm", "-rf", "--", staging.job_dir}, SILENT_HOST_SECONDS);
}

// The staging directories a killed render left in a host's home: only ours, by their name,
// and only those untouched for STALE_MINUTES, so that no render still running loses its own.
constexpr int STALE_MINUTES = 360;
void remove_stale_jobs(const Staging& staging, const HostTable& hosts) {
  run_on_remote_hosts(
      staging, hosts,
      {"find . -maxdepth 1 -type d -name 'lmd-spread-" + std::string(6, '?') + "' -mmin +" +
       std::to_string(STALE_MINUTES) + " -print0 | xargs -0r rm -rf --"},
      2 * SILENT_HOST_SECONDS);
}

// The picture under its chosen name, all of it or nothing, with the mode POV-Ray's own file
// would have; a read-only file of that name is replaced as POV-Ray run by root would.
bool write_output(const std::string& name, const std::string& bytes, std::string& error) {
  int failure = pc::replace_host_file(
      name, bytes, {pc::HostFileSync::Synced, pc::ReadOnlyFile::Replaced, pc::SameBytes::Written});
  if (failure != 0) error = "cannot write " + name + ": " + std::strerror(failure);
  return failure == 0;
}

// Why a strip's job did not give its rows.
std::string why_failed(const JobRecord& record, const std::string& error) {
  if (record.signal) return "POV-Ray ended by signal " + std::to_string(record.signal);
  if (record.exit_value == 255) return "ssh failed or the host went silent";
  if (record.exit_value) return "exit code " + std::to_string(record.exit_value);
  return error.empty() ? "its file did not come back" : error;
}

struct StripOutcome {
  bool done = false;
  std::string failure;  // the last: "on HOST (why)"
};

// Renders the strips in rounds: each round gives the strips still missing to the hosts that
// have not failed; a strip is done when its rows are here. A host whose job failed, or whose
// strip did not come back whole, gets no more strips. Ends when every strip is done, no host
// is left, or a signal came.
class StripRounds {
 public:
  StripRounds(const Staging& staging, const SpreadPlan& plan, std::vector<Strip> strips,
              HostTable& hosts, SpreadProgress& progress, StatusFilter& filter)
      : staging_(staging),
        plan_(plan),
        strips_(std::move(strips)),
        outcomes_(strips_.size()),
        hosts_(hosts),
        progress_(progress),
        filter_(filter),
        assembly_(plan.width, plan.height) {}

  // False when something here failed (said in a line) or a signal stopped it.
  // `transfers`: the files each job needs, as "BASE/./NAME" (sent as NAME); `shared`: files
  // of the staging directory each job reads from its own directory, linked there for jobs
  // run here.
  bool run(const std::vector<std::string>& transfers, const std::vector<std::string>& shared) {
    for (int round = 1; hosts_.any_left(); ++round) {
      std::vector<size_t> pending;
      for (size_t i = 0; i < strips_.size(); ++i)
        if (!outcomes_[i].done) pending.push_back(i);
      if (pending.empty()) return true;
      const std::string round_dir = std::to_string(round);
      std::error_code error;
      for (size_t seq = 1; seq <= pending.size() && !error; ++seq) {
        const fs::path job = staging_.here / staging_.job_dir / round_dir / std::to_string(seq);
        fs::create_directories(job, error);
        for (size_t i = 0; i < shared.size() && !error; ++i)
          fs::create_hard_link(staging_.here / shared[i], job / shared[i], error);
      }
      if (error ||
          !write_job_table(staging_.here / (round_dir + ".jobs"), plan_, strips_, pending)) {
        say("cannot prepare the strips in " + staging_.here.string());
        return false;
      }
      progress_.start_round(staging_.here / (round_dir + ".log"));
      run_with_status(
          parallel_command(staging_, parallel_arguments(staging_, hosts_, round_dir, transfers)),
          filter_, &progress_);
      stopped_ = interrupted() || stopping_signal() != 0;
      interrupt_ = interrupted();
      signal_ = stopping_signal();
      if (stopped_) return false;
      if (!take_round(round_dir, pending)) break;
    }
    return true;
  }

  bool complete() const {
    for (const StripOutcome& outcome : outcomes_)
      if (!outcome.done) return false;
    return true;
  }
  bool interrupt() const { return interrupt_; }
  int signal() const { return signal_; }
  const Picture& picture() const { return assembly_.picture(); }
  size_t strip_count() const { return strips_.size(); }

  void say_what_is_missing() const {
    for (size_t i = 0; i < strips_.size(); ++i)
      if (!outcomes_[i].done)
        say("the strip of " + rows_text(strips_[i]) + " could not be rendered " +
            (outcomes_[i].failure.empty() ? std::string("(no host was left to try it)")
                                          : outcomes_[i].failure));
  }

 private:
  // False when the round changed nothing: no strip done and no host given up.
  bool take_round(const std::string& round_dir, const std::vector<size_t>& pending) {
    const std::vector<JobRecord> records =
        parse_job_log(read_all(staging_.here / (round_dir + ".log")));
    bool changed = false;
    for (size_t seq = 1; seq <= pending.size(); ++seq) {
      const JobRecord* last = nullptr;
      for (const JobRecord& record : records)
        if (record.seq == static_cast<int>(seq)) last = &record;
      const size_t index = pending[seq - 1];
      if (!last) continue;
      const size_t host = hosts_.index_of(last->host);
      const fs::path file =
          staging_.here / staging_.job_dir / round_dir / std::to_string(seq) / STRIP_FILE;
      std::string error;
      std::error_code missing;
      if (last->succeeded() && fs::exists(file, missing) &&
          assembly_.add(strips_[index], read_all(file), error)) {
        outcomes_[index].done = true;
        progress_.count(host);
        changed = true;
        continue;
      }
      outcomes_[index].failure = "on " + hosts_.label(host) + " (" + why_failed(*last, error) + ")";
      if (host < hosts_.size() && !hosts_.failed(host)) {
        hosts_.fail(host);
        changed = true;
      }
    }
    return changed;
  }

  const Staging& staging_;
  const SpreadPlan& plan_;
  std::vector<Strip> strips_;
  std::vector<StripOutcome> outcomes_;
  HostTable& hosts_;
  SpreadProgress& progress_;
  StatusFilter& filter_;
  StripAssembly assembly_;
  bool stopped_ = false;
  bool interrupt_ = false;
  int signal_ = 0;
};

// Single quotes for /bin/sh.
std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// DIRECTORY/povray: POV-Ray under setpriv, killed when its parent dies. Not written where a
// ':' would split PATH.
bool write_dying_povray(const fs::path& directory, const std::string& setpriv,
                        const std::string& povray) {
  if (directory.string().find(':') != std::string::npos) return false;
  std::error_code error;
  fs::create_directories(directory, error);
  if (error) return false;
  const fs::path script = directory / "povray";
  {
    std::ofstream out(script, std::ios::binary);
    out << "#!/bin/sh\nexec " << shell_quoted(setpriv) << " --pdeathsig KILL -- "
        << shell_quoted(povray) << " \"$@\"\n";
    if (!out.flush()) return false;
  }
  fs::permissions(script, fs::perms::owner_all, error);
  return !error;
}

// The radiosity pass over the whole picture, here with every core; true when its samples
// were saved.
bool shared_radiosity_pass(const Staging& staging, const SpreadPlan& plan, StatusFilter& filter) {
  const ChildCommand command{"povray", radiosity_pass_arguments(plan.strip_arguments), "povray",
                             staging.here.string()};
  const int status = run_with_status(command, filter);
  std::error_code missing;
  return status == 0 && fs::exists(staging.here / RADIOSITY_FILE, missing);
}

// True, with the line and the exit code, when a Ctrl-C or a signal stopped the render.
bool stopped_by_user(bool interrupt, int signal, int& code) {
  if (interrupt) {
    say("interrupted: no picture was written");
    code = 2;
    return true;
  }
  // GNU parallel stops the strips; ended by the signal as a single render would be.
  if (signal) {
    say("stopped by signal " + std::to_string(signal) + ": no picture was written");
    code = 128 + signal;
    return true;
  }
  return false;
}

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

bool spread_render(const Translation& translation, const SpreadRequest& request, int& code) {
  const int64_t started_ms = monotonic_ms();
  std::vector<RenderHost> host_list;
  std::string hosts_error;
  if (!parse_render_hosts(request.host_list, host_list, hosts_error)) {
    say(hosts_error);
    code = 1;
    return true;
  }
  const std::string directory = pc::working_directory();
  const int directory_errno = errno;
  SpreadPlan plan = plan_spread(translation, directory);
  if (directory.empty())
    plan.refusal =
        std::string("the working directory cannot be named: ") + std::strerror(directory_errno);
  std::string setting_note;
  if (plan.refusal.empty())
    plan.refusal = reason_not_to_spread(
        spread_case(translation.arguments, directory, plan.width, plan.height, host_list),
        environment("LMD_SPREAD"), setting_note);
  if (!setting_note.empty()) say(setting_note);
  std::vector<std::string> files;
  if (plan.refusal.empty()) files = scene_files(plan.scene);
  for (const std::string& file : files)
    if (!passes_through_parallel(file))
      plan.refusal = "the scene's file " + file +
                     " holds {, } or a line break, which GNU "
                     "parallel would not send as it is";
  if (!plan.refusal.empty()) {
    if (!plan.silent) say("not spread over LMD_RENDER_HOSTS: " + plan.refusal + "; rendering here");
    return false;
  }
  if (request.parallel.empty()) {
    say("cannot spread the render over LMD_RENDER_HOSTS: GNU parallel is not installed "
        "(package parallel)");
    code = 127;
    return true;
  }
  // Found before PATH changes below; a path GNU parallel can put into an -S entry.
  const std::string search_path = environment("PATH");
  std::string ssh = find_host_povray("ssh", search_path, "");
  if (ssh.empty()) ssh = "ssh";
  if (!plain_path(ssh)) {
    say("cannot spread the render: the path of ssh, " + ssh +
        ", holds characters GNU parallel "
        "would split or read");
    code = 1;
    return true;
  }
  for (const std::string& note : plan.notes) say(note);

  code = 1;
  TempDirectory staging_directory;
  if (staging_directory.path().empty()) {
    say("cannot make a directory for the strips in TMPDIR (" + staging_directory.base().string() +
        "): " + staging_directory.why());
    return true;
  }
  // ssh's sockets need a short path without blanks, which TMPDIR may not give.
  std::unique_ptr<TempDirectory> socket_directory;
  fs::path sockets = staging_directory.path();
  if (!plain_path(sockets.string()) || sockets.string().size() > 60) {
    socket_directory = std::make_unique<TempDirectory>("/tmp");
    sockets = socket_directory->path();
    if (sockets.empty()) {
      say("cannot make a directory for ssh's connections in /tmp: " + socket_directory->why());
      return true;
    }
  }
  const SpreadTransport transport(ssh, sockets.string());
  HostTable hosts(host_list, transport);
  Staging staging{
      staging_directory.path(), staging_directory.path().filename().string(), request.parallel, {}};
  // GNU parallel ends when the adapter does, however the adapter ends; on SIGTERM it stops
  // the jobs it runs here.
  const std::string setpriv = find_host_povray("setpriv", search_path, "");
  if (!setpriv.empty()) staging.parallel_head = {setpriv, "--pdeathsig", "TERM", "--"};

  // Jobs here run `povray` from the PATH: the POV-Ray this adapter found comes first, through
  // a stand-in that gives it a parent-death signal. A job's shell execs it, so GNU parallel
  // is its parent: a strip here never outlives GNU parallel, nor GNU parallel the adapter.
  fs::path povray(request.povray);
  std::string path = search_path;
  if (povray.filename() == "povray") path = povray.parent_path().string() + ":" + path;
  if (!setpriv.empty() && write_dying_povray(staging.here / "bin", setpriv, request.povray))
    path = (staging.here / "bin").string() + ":" + path;
  setenv("PATH", path.c_str(), 1);
  // A job that finds this adapter as its povray renders plainly instead of spreading again.
  unsetenv("LMD_RENDER_HOSTS");
  // GNU parallel quotes each job's switches for the shell it runs the job with: else the
  // nearest shell among our parents here and the login's $SHELL there, which may read the
  // quotes otherwise (fish, rc).
  setenv("PARALLEL_SHELL", "/bin/sh", 1);

  std::vector<std::string> transfers;
  for (const std::string& file : files) transfers.push_back(directory + "/./" + file);
  // A scene name POV-Ray cannot take travels as a copy under a plain name, found here
  // through +L in the staging directory; the files it includes keep their names.
  if (!povray_takes_name(plan.scene)) {
    const std::string plain = "lmd-scene.pov";
    std::error_code error;
    fs::copy_file(plan.scene, staging.here / plain, error);
    if (error || !povray_takes_name(staging.here.string())) {
      say("cannot give POV-Ray the scene " + plan.scene + " under a name it takes" +
          (error ? ": " + error.message() : ""));
      return true;
    }
    rename_scene(plan, plain, staging.here.string());
    transfers.front() = staging.here.string() + "/./" + plain;
  }

  const std::vector<Strip> strips = plan_strips(plan.height, total_slots(host_list));
  say("rendering " + std::to_string(plan.width) + "x" + std::to_string(plan.height) + " in " +
      std::to_string(strips.size()) + " strips on " + std::to_string(hosts.size()) +
      (hosts.size() == 1 ? " host" : " hosts"));
  StatusFilter filter(request.output, terminal_width(STDERR_FILENO));
  std::vector<std::string> shared;
  if (scene_uses_radiosity(files)) {
    say("radiosity: one pass here over the whole picture, its samples shared by every strip");
    const bool saved = shared_radiosity_pass(staging, plan, filter);
    if (stopped_by_user(interrupted(), stopping_signal(), code)) return true;
    if (saved) {
      for (const std::string& word : radiosity_strip_arguments())
        plan.strip_arguments.push_back(word);
      transfers.push_back(staging.here.string() + "/./" + RADIOSITY_FILE);
      shared.push_back(RADIOSITY_FILE);
    } else {
      say("the radiosity pass failed: each strip does its own, which can show bands at the "
          "strip edges");
    }
  }
  if (hosts.any_remote()) remove_stale_jobs(staging, hosts);
  SpreadProgress progress(filter, strips.size(), hosts);
  StripRounds rounds(staging, plan, strips, hosts, progress, filter);
  const bool ran = rounds.run(transfers, shared);
  if (hosts.any_remote()) {
    remove_remote_jobs(staging, hosts);
    for (size_t i = 0; i < hosts.size(); ++i) transport.close(hosts.at(i));
  }
  if (stopped_by_user(rounds.interrupt(), rounds.signal(), code)) return true;
  if (!ran) return true;
  if (!rounds.complete()) {
    rounds.say_what_is_missing();
    say("no picture was written: " + plan.output_name + " needs every strip");
    return true;
  }
  std::string bytes =
      plan.format == PictureFormat::tga ? tga_bytes(rounds.picture()) : ppm_bytes(rounds.picture());
  std::string write_error;
  if (!write_output(plan.output_name, bytes, write_error)) {
    say(write_error);
    return true;
  }
  say("rendered in " + std::to_string(strips.size()) + " strips: " + progress.summary());
  record_spread_render(translation.arguments, directory, host_list, strips.size(),
                       (monotonic_ms() - started_ms) / 1000.0, filter.times());
  code = 0;
  return true;
}

}  // namespace adapter
