/*
 * Builds the progress line from two sources: strips counted for good in done_, and successful jobs
 * in the current round's log, read afresh at each tick. start_round names that log. Each tick also
 * passes a pending stop on to the child.
 */
#include "adapter/spread/spread_progress.h"

#include <signal.h>

#include <algorithm>
#include <map>

#include "adapter/spread/job_log.h"
#include "pc/files/host_file.h"

namespace adapter {

std::string read_all(const std::filesystem::path& path) {
  std::string text, ignored;
  pc::read_host_file(path.string(), text, ignored);
  return text;
}

SpreadProgress::SpreadProgress(StatusFilter& filter, size_t strips, const HostTable& hosts)
    : filter_(filter), strips_(strips), hosts_(hosts), done_(hosts.size(), 0) {}

void SpreadProgress::count(size_t host) {
  if (host < done_.size()) ++done_[host];
}

std::string SpreadProgress::tick(int64_t) {
  // GNU parallel ignores SIGTERM until its first jobs start: again until it ends.
  if (stopping_signal() != 0) signal_child(SIGTERM);
  // A copy, because the log is read whole each time: adding its jobs to done_ would count them
  // again at the next tick.
  std::vector<size_t> done = done_;
  for (const JobRecord& record : parse_job_log(read_all(job_log_))) {
    const size_t host = hosts_.index_of(record.host);
    if (record.succeeded() && host < done.size()) ++done[host];
  }
  size_t all = 0;
  for (size_t count : done) all += count;
  // Without this cap `filled` could pass CELLS and the unsigned subtraction below would wrap. With
  // 7 of 30 strips done, 7 * 20 / 30 fills 4 cells.
  all = std::min(all, strips_);
  constexpr size_t CELLS = 20;
  std::string text = "strips    [";
  const size_t filled = strips_ ? all * CELLS / strips_ : 0;
  text.append(filled, '#');
  text.append(CELLS - filled, '-');
  text += "] " + std::to_string(all) + "/" + std::to_string(strips_) + "  " + by_host(done);
  return filter_.show(text);
}

// Hosts with the same label are added together, and the map lists labels in sorted order.
std::string SpreadProgress::by_host(const std::vector<size_t>& done, bool with_idle) const {
  std::map<std::string, size_t> by_label;
  for (size_t i = 0; i < done.size(); ++i) by_label[hosts_.label(i)] += done[i];
  std::string text;
  for (const auto& [label, count] : by_label)
    if (count > 0 || with_idle)
      text += (text.empty() ? "" : ", ") + label + " " + std::to_string(count);
  return text;
}

}  // namespace adapter
