#pragma once
// A render spread over the hosts of LMD_RENDER_HOSTS: GNU parallel runs POV-Ray for each
// strip of rows, on this machine or over one shared ssh connection per host. The scene and
// its files go to each host once a render; each strip comes back on its job's standard
// output. Strips whose rows did not come back go to the hosts left in further rounds; the
// adapter puts the strips together into the one output file. Renders that would not gain
// (spread_worth.h) are rendered here unless LMD_SPREAD=always.
#include <optional>
#include <string>

#include "adapter/option_translation.h"
#include "adapter/status_filter.h"

namespace adapter {

struct SpreadRequest {
  std::string host_list;  // LMD_RENDER_HOSTS, checked before use
  std::string povray;     // the POV-Ray found here, which strips on this machine run
  std::string parallel;   // GNU parallel, a path; empty when it is not installed
  StatusOutput output = StatusOutput::passthrough;
};

// Renders `translation` in strips when it can be spread and returns the exit code: 0 when
// every strip was rendered and the output file written, 1 (naming the host and the rows)
// when a strip could not be rendered anywhere or the host list is bad, and then no output
// file is written. Returns none, having said why in one line where it matters, when the
// render is not one to spread, or none of the hosts could be reached, or a strip's POV-Ray
// failed on every host; the caller renders it here as before.
std::optional<int> spread_render(const Translation& translation, const SpreadRequest& request);

}  // namespace adapter
