#pragma once
// The strips of a spread render, rendered in rounds: each round gives the strips still
// missing to the hosts that have not failed, one GNU parallel run; a strip is done when its
// rows are here, whole. A host whose job failed, or whose strip did not come back whole,
// gets no more strips (one ssh could not reach is said once); of a job's standard error only
// POV-Ray's first error line is kept, when it failed. Ends when every strip is done, no host
// is left, or a signal came.
#include <string>
#include <vector>

#include "adapter/povray_times.h"
#include "adapter/spread/host_table.h"
#include "adapter/spread/job_log.h"
#include "adapter/spread/spread_options.h"
#include "adapter/spread/spread_progress.h"
#include "adapter/spread/staging_directory.h"
#include "adapter/spread/strip_assembly.h"
#include "adapter/spread/strip_plan.h"
#include "adapter/status_filter.h"

namespace adapter {

class StripRounds {
 public:
  // `pins`: for each strip, the host it goes to in the first round, or -1 for any; empty
  // for none. Later rounds give every strip left to any host.
  StripRounds(const Staging& staging, const SpreadPlan& plan, std::vector<Strip> strips,
              HostTable& hosts, SpreadProgress& progress, StatusFilter& filter,
              std::vector<int> pins = {});

  // False when something here failed (said in a line) or a signal stopped it.
  bool run();

  // What every strip not done failed of so far, "on HOST (why)", before any round.
  void fail_all(const std::string& failure);
  bool complete() const;
  bool interrupt() const { return interrupt_; }
  int signal() const { return signal_; }
  const Picture& picture() const { return assembly_.picture(); }
  // What the statistics of every strip's job, rendered again or not, say they cost.
  const PovrayTimes& times() const { return times_.times(); }
  void say_what_is_missing() const;
  // What each strip's own statistics say, from the run that put its rows here.
  struct Measure {
    size_t host = 0;
    double trace = 0;  // seconds
    long rays = 0;
  };
  // One a strip, in the order of the strips; only when complete().
  std::vector<Measure> measures() const;
  // The first failure of a host that answered (POV-Ray's error line, or why the strip did
  // not come back): empty when every failure was ssh's.
  const std::string& povray_failure() const { return failure_; }
  // POV-Ray's error lines of the hosts it failed on, each once, naming the host.
  void say_povray_errors() const;

 private:
  struct Outcome {
    bool done = false;
    std::string failure;  // the last: "on HOST (why)"
    Measure measure;
  };

  bool take_round(const std::string& round_dir, const std::vector<size_t>& pending);
  void note_failure(size_t host, const std::string& povray_error, const Strip& strip,
                    const JobRecord& record, const std::string& error);

  const Staging& staging_;
  const SpreadPlan& plan_;
  std::vector<Strip> strips_;
  std::vector<int> pins_;
  std::vector<Outcome> outcomes_;
  HostTable& hosts_;
  SpreadProgress& progress_;
  StatusFilter& filter_;
  StripAssembly assembly_;
  std::vector<std::string> povray_errors_;
  std::string failure_;
  PovrayTimesFinder times_;
  bool interrupt_ = false;
  int signal_ = 0;
};

}  // namespace adapter
