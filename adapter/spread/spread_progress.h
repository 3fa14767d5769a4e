#pragma once
// The progress line of a spread render: strips done, as a bar and host by host. Those put
// together in earlier rounds count, and the jobs of this round's GNU parallel job log that
// ended well.
#include <filesystem>
#include <string>
#include <vector>

#include "adapter/child_run.h"
#include "adapter/spread/host_table.h"
#include "adapter/status_filter.h"

namespace adapter {

class SpreadProgress : public StatusTick {
 public:
  SpreadProgress(StatusFilter& filter, size_t strips, const HostTable& hosts);

  void start_round(std::filesystem::path job_log) { job_log_ = std::move(job_log); }
  // A strip of host `host` was put together.
  void count(size_t host);

  std::string tick(int64_t now_ms) override;

  // The hosts that rendered strips, with how many.
  std::string summary() const { return by_host(done_, false); }

 private:
  std::string by_host(const std::vector<size_t>& done, bool with_idle = true) const;

  StatusFilter& filter_;
  std::filesystem::path job_log_;
  size_t strips_;
  const HostTable& hosts_;
  std::vector<size_t> done_;
};

// The whole of a small file of ours; empty when it is missing or cannot be read.
std::string read_all(const std::filesystem::path& path);

}  // namespace adapter
