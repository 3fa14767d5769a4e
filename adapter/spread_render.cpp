#include "adapter/spread_render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "adapter/child_run.h"
#include "adapter/job_log.h"
#include "adapter/render_hosts.h"
#include "adapter/scene_files.h"
#include "adapter/spread_options.h"
#include "adapter/strip_assembly.h"
#include "adapter/strip_plan.h"
#include "pc/host_file.h"
#include "pc/printable.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// What every strip is written as, in its own job directory.
constexpr const char* STRIP_FILE = "strip.tga";

void say(const std::string& line) {
  std::fprintf(stderr, "povray adapter: %s\n", pc::printable(line).c_str());
}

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
  TempDirectory() {
    std::error_code error;
    // Absolute: GNU parallel runs in it and is given paths in it.
    fs::path base = fs::absolute(fs::temp_directory_path(error), error);
    if (error) return;
    std::string pattern = (base / "lmd-spread-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempDirectory() {
    std::error_code error;
    if (!path_.empty()) fs::remove_all(path_, error);
  }
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::string rows_text(const Strip& strip) {
  return strip.first_row == strip.last_row
             ? "row " + std::to_string(strip.first_row)
             : "rows " + std::to_string(strip.first_row) + "-" + std::to_string(strip.last_row);
}

// Strips done, as a bar and host by host, read from the job log as it grows.
class SpreadProgress : public StatusTick {
 public:
  SpreadProgress(StatusFilter& filter, fs::path job_log, size_t strips,
                 const std::vector<RenderHost>& hosts)
      : filter_(filter), job_log_(std::move(job_log)), strips_(strips) {
    for (const RenderHost& host : hosts) done_by_host_[host_label(host.login)] = 0;
  }

  std::string tick(int64_t) override {
    std::vector<JobRecord> records = parse_job_log(read_all(job_log_));
    size_t done = 0;
    for (auto& [host, count] : done_by_host_) count = 0;
    for (const JobRecord& record : records)
      if (record.succeeded()) {
        ++done;
        ++done_by_host_[host_label(record.host)];
      }
    constexpr size_t CELLS = 20;
    std::string text = "strips    [";
    const size_t filled = strips_ ? done * CELLS / strips_ : 0;
    text.append(filled, '#');
    text.append(CELLS - filled, '-');
    text += "] " + std::to_string(done) + "/" + std::to_string(strips_);
    for (const auto& [host, count] : done_by_host_)
      text += "  " + host + " " + std::to_string(count);
    return filter_.show(text);
  }

  std::string summary() const {
    std::string text;
    for (const auto& [host, count] : done_by_host_)
      text += (text.empty() ? "" : ", ") + host + " " + std::to_string(count);
    return text;
  }

 private:
  StatusFilter& filter_;
  fs::path job_log_;
  size_t strips_;
  std::map<std::string, size_t> done_by_host_;
};

bool all_local(const std::vector<RenderHost>& hosts) {
  for (const RenderHost& host : hosts)
    if (host.login != ":") return false;
  return true;
}

bool write_job_table(const fs::path& path, const SpreadPlan& plan,
                     const std::vector<Strip>& strips) {
  std::ofstream table(path, std::ios::binary);
  for (const Strip& strip : strips) {
    for (const std::string& word : plan.strip_arguments) table << word << '\t';
    table << "+o" << STRIP_FILE << "\t+sr" << strip.first_row << "\t+er" << strip.last_row << '\n';
  }
  return static_cast<bool>(table.flush());
}

// GNU parallel with every name as an argument of its own: the job table's columns become
// POV-Ray's arguments, each quoted by parallel for the shell of the host that runs it.
std::vector<std::string> parallel_arguments(const SpreadRequest& request,
                                            const std::vector<RenderHost>& hosts,
                                            const std::string& job_dir, const fs::path& staging,
                                            const std::string& directory,
                                            const std::vector<std::string>& files) {
  // Every host gets each strip once before it counts as lost.
  const size_t tries = std::max<size_t>(hosts.size(), 1);
  std::vector<std::string> args = {"--will-cite",
                                   "-S",
                                   request.host_list,
                                   "--retries",
                                   std::to_string(tries),
                                   "--halt",
                                   "now,fail=1",
                                   "--joblog",
                                   (staging / "joblog").string(),
                                   "--tmpdir",
                                   staging.string(),  // not TMPDIR: it may be relative
                                   "--wd",
                                   job_dir + "/{#}"};
  if (!all_local(hosts)) {
    // On another host a job runs in ~/JOB_DIR/N; the files go there under the names the
    // scene uses ("/./": the rest of the path is relative), and the strip comes back.
    for (const std::string& file : files) {
      args.push_back("--transferfile");
      args.push_back(directory + "/./" + file);
    }
    args.push_back("--return");
    args.push_back(job_dir + "/{#}/./" + STRIP_FILE);
    args.push_back("--cleanup");
  }
  for (const char* word : {"-a", "jobs", "--colsep", "\\t", "povray"}) args.push_back(word);
  return args;
}

// What a job interrupted or failed on another host left in ~/JOB_DIR there (the scene's
// files, POV-Ray's state file), which GNU parallel's --cleanup removes only after a job
// that ran to its end. The name is mkdtemp's letters and digits.
void remove_remote_jobs(const SpreadRequest& request, const fs::path& staging,
                        const std::string& job_dir) {
  StatusFilter quiet(StatusOutput::passthrough);
  ChildCommand remove{request.parallel,
                      {"--will-cite", "--nonall", "-S", request.host_list, "--timeout", "30",
                       "--tmpdir", staging.string(), "rm", "-rf", "--", job_dir},
                      "parallel",
                      staging.string(),
                      true};
  run_with_status(remove, quiet);
}

// The picture under its chosen name, all of it or nothing: written beside it, then renamed.
bool write_output(const std::string& name, const std::string& bytes, std::string& error) {
  fs::path target(name);
  fs::path directory = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  std::string hidden(".");
  hidden.append(target.filename().string()).append(".XXXXXX");
  std::string pattern = (directory / hidden).string();
  int fd = mkstemp(pattern.data());
  if (fd < 0) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The mode POV-Ray's own file would have: mkstemp's is 0600 whatever the umask says.
  const mode_t mask = umask(0);
  umask(mask);
  const bool written = done == bytes.size() && fchmod(fd, 0666 & ~mask) == 0;
  const int write_errno = errno;
  if (close(fd) != 0 || !written || std::rename(pattern.c_str(), name.c_str()) != 0) {
    error = "cannot write " + name + ": " + std::strerror(written ? errno : write_errno);
    unlink(pattern.c_str());
    return false;
  }
  return true;
}

// Which strips came out; for each that did not, the last host that tried it and why.
bool collect_strips(const std::vector<Strip>& strips, const fs::path& job_root,
                    const std::vector<JobRecord>& records, StripAssembly& assembly) {
  size_t not_finished = 0;
  bool complete = true;
  for (size_t i = 0; i < strips.size(); ++i) {
    const JobRecord* last = nullptr;
    for (const JobRecord& record : records)
      if (record.seq == static_cast<int>(i + 1)) last = &record;
    const fs::path file = job_root / std::to_string(i + 1) / STRIP_FILE;
    std::string error;
    std::error_code missing;
    if (last && last->succeeded() && fs::exists(file, missing) &&
        assembly.add(strips[i], read_all(file), error))
      continue;
    complete = false;
    if (!last) {
      ++not_finished;
      continue;
    }
    std::string why = last->signal       ? "POV-Ray ended by signal " + std::to_string(last->signal)
                      : last->exit_value ? "exit code " + std::to_string(last->exit_value)
                      : !error.empty()   ? error
                                         : "its file did not come back";
    say("the strip of " + rows_text(strips[i]) + " could not be rendered on " +
        host_label(last->host) + " (" + why + ")");
  }
  if (not_finished > 0)
    say(std::to_string(not_finished) + (not_finished == 1 ? " strip was" : " strips were") +
        " not finished: GNU parallel stops the render at the first strip that fails on every "
        "host");
  return complete;
}

}  // namespace

bool spread_render(const Translation& translation, const SpreadRequest& request, int& code) {
  std::vector<RenderHost> hosts = parse_render_hosts(request.host_list);
  std::error_code error;
  const std::string directory = fs::current_path(error).string();
  SpreadPlan plan = plan_spread(translation, directory);
  if (error) plan.refusal = "the working directory cannot be named: " + error.message();
  if (hosts.empty()) plan.refusal = "LMD_RENDER_HOSTS names no host";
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
  for (const std::string& note : plan.notes) say(note);

  code = 1;
  const std::vector<Strip> strips = plan_strips(plan.height, total_slots(hosts));
  TempDirectory staging;
  if (staging.path().empty()) {
    say(std::string("cannot make a directory for the strips: ") + std::strerror(errno));
    return true;
  }
  // Strips on this machine are written straight into STAGING/JOB_DIR/N, those of other
  // hosts come back there; on another host the jobs run in ~/JOB_DIR/N.
  const std::string job_dir = staging.path().filename().string();
  const fs::path job_root = staging.path() / job_dir;
  for (size_t i = 1; i <= strips.size() && !error; ++i)
    fs::create_directories(job_root / std::to_string(i), error);
  if (error || !write_job_table(staging.path() / "jobs", plan, strips)) {
    say("cannot prepare the strips in " + staging.path().string());
    return true;
  }

  // Jobs here run `povray` from the PATH: the POV-Ray this adapter found comes first.
  fs::path povray(request.povray);
  if (povray.filename() == "povray") {
    std::string path = povray.parent_path().string();
    const char* old_path = std::getenv("PATH");
    if (old_path && *old_path) path += std::string(":") + old_path;
    setenv("PATH", path.c_str(), 1);
  }

  // A job that finds this adapter as its povray renders plainly instead of spreading again.
  unsetenv("LMD_RENDER_HOSTS");
  // GNU parallel quotes each job's switches for the shell it runs the job with: else the
  // nearest shell among our parents here and the login's $SHELL there, which may read the
  // quotes otherwise (fish, rc).
  setenv("PARALLEL_SHELL", "/bin/sh", 1);
  say("rendering " + std::to_string(plan.width) + "x" + std::to_string(plan.height) + " in " +
      std::to_string(strips.size()) + " strips on " + std::to_string(hosts.size()) +
      (hosts.size() == 1 ? " host" : " hosts"));
  StatusFilter filter(request.output, terminal_width(STDERR_FILENO));
  SpreadProgress progress(filter, staging.path() / "joblog", strips.size(), hosts);
  ChildCommand parallel{
      request.parallel,
      parallel_arguments(request, hosts, job_dir, staging.path(), directory, files), "parallel",
      staging.path().string()};
  run_with_status(parallel, filter, &progress);
  // Read before the clean-up below, whose own run starts them afresh.
  const bool interrupt = interrupted();
  const int signal = stopping_signal();
  const bool stopped = interrupt || signal != 0;
  const std::vector<JobRecord> records = parse_job_log(read_all(staging.path() / "joblog"));
  bool failed = records.size() != strips.size();
  for (const JobRecord& record : records) failed = failed || !record.succeeded();
  if (!all_local(hosts) && (stopped || failed))
    remove_remote_jobs(request, staging.path(), job_dir);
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

  StripAssembly assembly(plan.width, plan.height);
  if (!collect_strips(strips, job_root, records, assembly)) {
    say("no picture was written: " + plan.output_name + " needs every strip");
    return true;
  }
  std::string bytes = plan.format == PictureFormat::tga ? tga_bytes(assembly.picture())
                                                        : ppm_bytes(assembly.picture());
  std::string write_error;
  if (!write_output(plan.output_name, bytes, write_error)) {
    say(write_error);
    return true;
  }
  say("rendered in " + std::to_string(strips.size()) + " strips: " + progress.summary());
  code = 0;
  return true;
}

}  // namespace adapter
