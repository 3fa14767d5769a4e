#include "adapter/spread/strip_rounds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "adapter/adapter_messages.h"
#include "adapter/child_run.h"
#include "adapter/render_record.h"
#include "adapter/spread/job_log.h"
#include "adapter/spread/parallel_command.h"

namespace adapter {

namespace {

namespace fs = std::filesystem;

// The exit code of ssh that failed, which a job over it ends with.
constexpr int SSH_FAILED = 255;

std::string rows_text(const Strip& strip) {
  return strip.first_row == strip.last_row
             ? "row " + std::to_string(strip.first_row)
             : "rows " + std::to_string(strip.first_row) + "-" + std::to_string(strip.last_row);
}

// The switches of one strip beyond the plan's. The picture goes to the job's standard
// output, run-length compressed: POV-Ray writes a strip as a picture of the full height, and
// the rows of the other strips, black, then take a few bytes.
std::vector<std::string> own_switches(const Strip& strip) {
  return {"+fc", "+o-", "+sr" + std::to_string(strip.first_row),
          "+er" + std::to_string(strip.last_row)};
}

// The strips of one round, each its POV-Ray switches, one a line (GNU parallel's -N takes a
// strip's number of them a job). Every switch of a pinned strip names its host's group,
// which GNU parallel takes off: a job runs where all its arguments may.
bool write_job_table(const fs::path& path, const SpreadPlan& plan, const std::vector<Strip>& strips,
                     const std::vector<size_t>& pending, const std::vector<int>& pins) {
  std::ofstream table(path, std::ios::binary);
  for (size_t index : pending) {
    std::string group;
    if (index < pins.size() && pins[index] >= 0)
      group.append("@").append(host_group(static_cast<size_t>(pins[index])));
    for (const std::string& word : plan.strip_arguments) table << word << group << '\n';
    for (const std::string& word : own_switches(strips[index])) table << word << group << '\n';
  }
  return static_cast<bool>(table.flush());
}

// Why a strip's job did not give its rows.
std::string why_failed(const JobRecord& record, const std::string& error) {
  if (record.signal) return "POV-Ray ended by signal " + std::to_string(record.signal);
  if (record.exit_value == SSH_FAILED) return "ssh failed or the host went silent";
  if (record.exit_value) return "exit code " + std::to_string(record.exit_value);
  return error.empty() ? "its rows did not come back" : error;
}

}  // namespace

StripRounds::StripRounds(const Staging& staging, const SpreadPlan& plan, std::vector<Strip> strips,
                         HostTable& hosts, SpreadProgress& progress, StatusFilter& filter,
                         std::vector<int> pins)
    : staging_(staging),
      plan_(plan),
      strips_(std::move(strips)),
      pins_(std::move(pins)),
      outcomes_(strips_.size()),
      hosts_(hosts),
      progress_(progress),
      filter_(filter),
      assembly_(plan.width, plan.height) {}

bool StripRounds::run() {
  for (int round = 1; hosts_.any_left(); ++round) {
    std::vector<size_t> pending;
    for (size_t i = 0; i < strips_.size(); ++i)
      if (!outcomes_[i].done) pending.push_back(i);
    if (pending.empty()) return true;
    const std::string round_dir = std::to_string(round);
    std::error_code error;
    fs::create_directories(staging_.here / round_dir, error);
    const std::vector<int> no_pins;
    const std::vector<int>& pins = round == 1 ? pins_ : no_pins;
    const bool pinned = std::any_of(pins.begin(), pins.end(), [](int pin) { return pin >= 0; });
    if (error ||
        !write_job_table(staging_.here / (round_dir + ".jobs"), plan_, strips_, pending, pins)) {
      say("cannot prepare the strips in " + staging_.here.string());
      return false;
    }
    progress_.start_round(staging_.here / (round_dir + ".log"));
    run_with_status(parallel_command(staging_, strip_round_arguments(staging_, hosts_, round_dir,
                                                                     plan_.strip_arguments.size() +
                                                                         own_switches({}).size(),
                                                                     pinned)),
                    filter_, &progress_);
    interrupt_ = interrupted();
    signal_ = stopping_signal();
    if (interrupt_ || signal_ != 0) return false;
    if (!take_round(round_dir, pending)) break;
  }
  return true;
}

void StripRounds::fail_all(const std::string& failure) {
  for (Outcome& outcome : outcomes_)
    if (!outcome.done) outcome.failure = failure;
}

bool StripRounds::complete() const {
  return std::all_of(outcomes_.begin(), outcomes_.end(),
                     [](const Outcome& outcome) { return outcome.done; });
}

std::vector<StripRounds::Measure> StripRounds::measures() const {
  std::vector<Measure> all;
  for (const Outcome& outcome : outcomes_) all.push_back(outcome.measure);
  return all;
}

void StripRounds::say_what_is_missing() const {
  for (size_t i = 0; i < strips_.size(); ++i)
    if (!outcomes_[i].done)
      say("the strip of " + rows_text(strips_[i]) + " could not be rendered " +
          (outcomes_[i].failure.empty() ? std::string("(no host was left to try it)")
                                        : outcomes_[i].failure));
}

// False when the round changed nothing: no strip done and no host given up.
bool StripRounds::take_round(const std::string& round_dir, const std::vector<size_t>& pending) {
  const std::vector<JobRecord> records =
      parse_job_log(read_all(staging_.here / (round_dir + ".log")));
  bool changed = false;
  for (size_t seq = 1; seq <= pending.size(); ++seq) {
    const JobRecord* last = record_of(records, static_cast<int>(seq));
    const size_t index = pending[seq - 1];
    if (!last) continue;
    const size_t host = hosts_.index_of(last->host);
    const fs::path output = staging_.here / round_dir / std::to_string(seq);
    const std::string errors = read_all(output.string() + ".err");
    times_.feed(errors);
    times_.feed("\n");
    PovrayTimesFinder own;
    own.feed(errors);
    own.feed("\n");
    std::string error;
    if (last->succeeded() && assembly_.add(strips_[index], read_all(output), error)) {
      outcomes_[index].done = true;
      outcomes_[index].measure = {host, own.times().trace, own.times().rays};
      progress_.count(host);
      changed = true;
      continue;
    }
    outcomes_[index].failure = "on " + hosts_.label(host) + " (" + why_failed(*last, error) + ")";
    if (host < hosts_.size() && !hosts_.failed(host)) changed = true;
    if (last->exit_value == SSH_FAILED && host < hosts_.size() && hosts_.remote(host)) {
      hosts_.lose(host, what_ssh_said(errors));
      continue;
    }
    if (host < hosts_.size()) hosts_.fail(host);
    ErrorLineFinder finder;
    if (last->exit_value > 0) finder.feed(errors);
    note_failure(host, finder.first_error(), strips_[index], *last, error);
  }
  return changed;
}

// Every strip of a scene that does not parse says the same error, under a banner and
// settings of its own: each error line is kept once.
void StripRounds::note_failure(size_t host, const std::string& povray_error, const Strip& strip,
                               const JobRecord& record, const std::string& error) {
  if (povray_error.empty()) {
    if (failure_.empty())
      failure_ = "the strip of " + rows_text(strip) + " on " + hosts_.label(host) + ": " +
                 why_failed(record, error);
    return;
  }
  const std::string line = "POV-Ray failed on " + hosts_.label(host) + ": " + povray_error;
  if (std::find(povray_errors_.begin(), povray_errors_.end(), line) != povray_errors_.end()) return;
  povray_errors_.push_back(line);
  if (povray_errors_.size() == 1) failure_ = line;
}

void StripRounds::say_povray_errors() const {
  for (const std::string& line : povray_errors_) say(line);
}

}  // namespace adapter
