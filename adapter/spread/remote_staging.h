#pragma once
// The job directory on the other hosts of a spread render: made and filled with the scene's
// files once a render, in one ssh session a host that also removes what killed renders left
// there, and removed at the end in one more. A host that cannot be reached or given the files
// fails before it is given a strip.
#include <string>
#include <vector>

#include "adapter/spread/host_table.h"
#include "adapter/spread/spread_transport.h"
#include "adapter/spread/staging_directory.h"

namespace adapter {

// Sends `files` to every remote host not failed, all hosts at once. Hosts that did not take
// them are failed (one ssh cannot reach is said once); `failures` gets "on HOST (why)" for
// each, joined by "; ". False when a signal or Ctrl-C stopped it.
bool send_scene_files(const Staging& staging, HostTable& hosts, const SpreadTransport& transport,
                      const std::vector<StagedFile>& files, std::string& failures);

// Removes the job directory from every remote host ssh can still reach, all at once over
// their shared connections (a failed host only while its connection is open), and closes
// the connections.
void remove_remote_staging(const Staging& staging, const HostTable& hosts,
                           const SpreadTransport& transport);

}  // namespace adapter
